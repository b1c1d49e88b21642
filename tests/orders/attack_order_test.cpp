// The attack order: it closes in and hands the target to the ship's weapons, ends when the target is gone or no
// longer hostile, and keeps its target across a save.
#include "orders/kinds/attack_order.h"
#include "orders/kinds/internal/movement.h"
#include "tests/orders/orders_fixture.h"

using namespace qvtest;

namespace {

// Each test takes its empires, ships and game steps from the orders fixture. Orders are placed
// straight into a ship's queue, and the tests then look at what is left of them after the game has
// run.
class AttackOrder : public OrdersTest {
protected:
    // One weapon holding the target is enough for true, so a false answer means that no weapon of
    // the ship points at it.
    static bool aimsAt(const objHulled* ship, const generic_object* target)
    {
        for (const objHulled::weaponEntry& weapon : ship->getWeapons())
            if (weapon.target == target)
                return true;
        return false;
    }
};

TEST_F(AttackOrder, AnArmedShipClosesInAndAimsUntilTheTargetIsGone)
{
    us->setEnemy(them, true);
    // The ships start 160 apart with a weapon range of 100, so the hunter has to fly at least 60
    // before it can aim; the orbits setting is off for that approach.
    DesignSettings noCircling;
    noCircling.orbits = false;
    objHulled* hunter = ship({0, 0, 0}, us, 20, 1, noCircling, 100);
    objHulled* prey = ship({160, 0, 0}, them, 0);
    // The prey is killed below while its address is still compared in the last check, so it is
    // held for the whole test.
    heldPointer keep(prey);
    // Forced: the test weapon has no target weighing, so only an assignment by hand is taken.
    aiOf(hunter).setOrder(std::make_unique<attack_order>(true, prey, false), true);
    ASSERT_TRUE(runUntil([&] { return aimsAt(hunter, prey); }, 2000));
    EXPECT_LE(distanceBetween(hunter, prey), 100 + 1 + 1) << "within weapon range when it aims";
    EXPECT_TRUE(aiOf(hunter).hasOrderOfType(OrdT_Attack)) << "it keeps fighting while the target lives";
    prey->kill(false);
    // The kill alone does not touch the hunter's queue; the order notices the loss only when the
    // game runs on.
    run(2);
    EXPECT_EQ(aiOf(hunter).getOrderCount(), 0u) << "the order ends with its target";
    EXPECT_FALSE(aimsAt(hunter, prey));
}

TEST_F(AttackOrder, TargetsThatAreNotHostileOrShipsWithoutWeaponsEndTheOrder)
{
    struct Case {
        const char* name;
        bool atWar, force;
        float weaponRange;
        bool keeps;
    };
    // Force makes up for peace but not for missing weapons: the forced order at peace stays, while
    // the unarmed ship loses its order although it is both at war and forced.
    const Case cases[] = {
        {"at peace", false, false, 100, false},
        {"at peace, forced", false, true, 100, true},
        {"at war", true, false, 100, true},
        {"unarmed", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empires are shared by all cases, so the relation is set anew each time rather than
        // left over from the case before.
        us->setEnemy(them, c.atWar);
        objHulled* unit = ship({0, 0, 0}, us, 20, 1, {}, c.weaponRange);
        objHulled* other = ship({300, 0, 0}, them, 0);
        aiOf(unit).setOrder(std::make_unique<attack_order>(c.force, other, false), true);
        run(1);
        EXPECT_EQ(aiOf(unit).hasOrderOfType(OrdT_Attack), c.keeps);
        // Both ships go before the next pair is placed at the same two positions.
        unit->kill(true);
        other->kill(true);
        run(1);
    }
}

TEST_F(AttackOrder, TheRecordKeepsTargetAndForce)
{
    objHulled* unit = ship({0, 0, 0}, us, 20, 1, {}, 100);
    objHulled* other = ship({300, 0, 0}, them, 0);
    internCommonString(L"Damage");
    const std::string first = saveBytes([&](SaveFileWriter& out) { attack_order(true, other, false).save(out); });
    UnitAI& queue = aiOf(unit);
    // The saved order was a temporary that never entered this queue. Clearing the queue first
    // means that the single order counted below can only come from the load.
    queue.clearOrders(true);
    loadBack([&](SaveFileReader& in) { loadOrder(in, queue); });
    ASSERT_EQ(queue.getOrderCount(), 1u);
    auto* loaded = dynamic_cast<attack_order*>(queue.getOrder(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTargetObject(), other);
    EXPECT_TRUE(loaded->isForced());
    // Saving the loaded order again also covers what the two getters do not show, such as the
    // third constructor argument.
    EXPECT_EQ(first, saveBytes([&](SaveFileWriter& out) { loaded->save(out); }));
}

} // namespace
