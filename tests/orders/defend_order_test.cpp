// The defend order: a defending unit attacks enemies that come into its system, stays idle when its stance holds
// fire, drops itself from unarmed designs, and answers its empire's calls for defence with a respond order whose
// strength is committed for as long as it lives.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/internal/respond_order.h"
#include "tests/orders/fleet_fixture.h"
#include "universe/galaxy.h"
#include "universe/solar_system.h"

namespace qvtest {
namespace {

using irr::core::vector3df;

// Fixture for a war between `us` and `them` with two systems: the base fixture's own at x = 1000
// and `other` at x = 1400, with nothing placed in it until a test does so. Guards start at home,
// and the tests either bring an enemy near them or raise a call for defence from `other`.
class Defending : public FleetTest {
protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        registerCombatOrderKinds();
        appState.galaxyLive.store(true); // systems count who is present only in a running game
        auto* far = new solarSystem();
        far->radius = 80;
        far->position = {1400, 0, 0};
        far->setParent(galaxy);
        other = far;
        us->setEnemy(them, true);
    }
    // An armed warship of the owner with the defend order, idle in the system.
    objHulled* defender(const vector3df& at, empire* owner = nullptr, int role = 5)
    {
        // A null `owner` means `us`. The role is set before the defend order is queued, because
        // the order looks at the design and removes itself from an unarmed one.
        objHulled* unit = ship(at, owner ? owner : us, 20, 1, {}, 100);
        setRole(unit, role);
        aiOf(unit).appendOrder(std::make_unique<defend_order>());
        return unit;
    }
    // Searches the whole queue, since an attack shares it with the standing defend order and the
    // way back. Returns null when no entry is an attack.
    static const attack_order* attackOf(generic_object* unit)
    {
        UnitAI& queue = aiOf(unit);
        for (unsigned i = 0; i < queue.getOrderCount(); ++i)
            if (auto* attack = dynamic_cast<const attack_order*>(queue.getOrder(i)))
                return attack;
        return nullptr;
    }
    // Looks only at the front entry, so a respond order queued behind another one counts as
    // absent. The count is checked first because an empty queue has no entry 0.
    static const respond_order* respondOf(generic_object* unit)
    {
        UnitAI& queue = aiOf(unit);
        return queue.getOrderCount() ? dynamic_cast<const respond_order*>(queue.getOrder(0)) : nullptr;
    }
    // An armed ship of `them` in the system, which the system has counted and `us` sees.
    objHulled* enemyWarshipIn(solarSystem* there)
    {
        objHulled* raider = ship({0, 0, 0}, them, 0, 1, {}, 50);
        setRole(raider, 5);
        raider->setParent(there);
        // Positions are relative to the parent system, so this puts the raider at the centre of
        // `there`.
        raider->position = {0, 0, 0};
        us->seeAll.store(true);
        // The tick makes the system count the raider; it has to follow the placement above, or the
        // raider's presence would go unnoticed.
        there->tick(0.05f);
        return raider;
    }
    // Strength now committed to the call from `at`. A missing call fails the expectation but does
    // not stop the test, so `need` is zeroed to keep the returned number defined.
    float responding(solarSystem* at) const
    {
        empire::DefenseNeed need{};
        EXPECT_TRUE(us->getDefenseNeed(at, need));
        return need.responding;
    }

    solarSystem* other = nullptr;
};

// Follows one errand through the queue: defend alone, then attack, defend and goto in that order,
// then defend alone again.
TEST_F(Defending, ADefenderAttacksAnEnemyThatEntersItsSystemAndComesBackAfterwards)
{
    objHulled* guard = defender({0, 0, 0});
    // A quiet stretch first, so that the attack seen later can only come from the raider's
    // arrival.
    run(30);
    EXPECT_EQ(attackOf(guard), nullptr) << "no enemy yet";
    EXPECT_EQ(aiOf(guard).getOrderCount(), 1u);

    objHulled* raider = ship({60, 0, 20}, them, 0);
    // Holds the raider for the rest of the test, which goes on running after the raider is killed.
    heldPointer keep(raider);
    ASSERT_TRUE(runUntil([&] { return attackOf(guard) != nullptr; }, 40)) << "found within a few checks";
    EXPECT_EQ(attackOf(guard)->getTargetObject(), raider);
    EXPECT_EQ(aiOf(guard).getOrder(1)->getType(), OrdT_Defend) << "the attack goes in front of the standing order";
    EXPECT_EQ(aiOf(guard).getOrder(2)->getType(), OrdT_Goto) << "the way back behind it";

    raider->kill(false);
    // A count of 1 means both the attack and the goto behind the defend order have gone. The limit
    // is ten times the earlier one because the guard also has to travel back.
    ASSERT_TRUE(runUntil([&] { return aiOf(guard).getOrderCount() == 1; }, 400));
    EXPECT_EQ(aiOf(guard).getOrder(0)->getType(), OrdT_Defend) << "the errand is over, the order stands";
}

// The last two columns are separate because a defender may refuse to fight and still keep its
// order: only the unarmed design loses it, while a stance or peace merely leaves it idle.
TEST_F(Defending, StanceDesignAndWarDecideWhetherADefenderFights)
{
    struct Case {
        const char* name;
        AIStance stance;
        int role;
        bool atWar;
        bool attacks, keepsOrder;
    };
    const Case cases[] = {
        {"engaging warship", AIS_Engage, 5, true, true, true},
        {"holding its position", AIS_Defend, 6, true, true, true},
        {"hold fire", AIS_HoldFire, 5, true, false, true},
        {"hold position", AIS_HoldPosition, 5, true, false, true},
        {"unarmed design", AIS_Engage, 1, true, false, false},
        {"at peace", AIS_Engage, 5, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each pass, so that no case depends on the war or peace left by the one before.
        us->setEnemy(them, c.atWar);
        objHulled* guard = defender({0, 0, 0}, us, c.role);
        aiOf(guard).stance = c.stance;
        objHulled* raider = ship({50, 0, 0}, them, 0);
        // A fixed run instead of waiting for an attack, because four of the six cases expect that
        // none comes.
        run(30);
        EXPECT_EQ(attackOf(guard) != nullptr, c.attacks);
        EXPECT_EQ(aiOf(guard).hasOrderOfType(OrdT_Defend), c.keepsOrder);
        // Both ships go and one more step runs before the next case, so that its guard does not
        // find an old raider.
        guard->kill(true);
        raider->kill(true);
        run(1);
    }
}

// All three ships get their own defend order before the fleet is made, so the members have a
// reason to hunt and it is their membership that holds them back.
TEST_F(Defending, AFleetThatDefendsFightsAsOneAndItsMembersLeaveItToTheFleet)
{
    objHulled* lead = defender({0, 0, 0});
    objHulled* wing = defender({0, 0, 4});
    objHulled* third = defender({0, 0, 8});
    fleetOf(lead, {wing, third});
    // `getAI()` on the commander gives the fleet's queue, whereas `aiOf` is used below for the
    // members' own queues.
    ASSERT_TRUE(lead->getAI()->hasOrderOfType(OrdT_Defend)) << "the fleet's own queue defends";
    objHulled* raider = ship({60, 0, 20}, them, 0);
    heldPointer keep(raider);
    ASSERT_TRUE(runUntil([&] { return lead->getAI()->hasOrderOfType(OrdT_Attack); }, 40));
    // Gives the members time to start an attack of their own after the fleet has; checking at once
    // would prove little.
    run(20);
    EXPECT_EQ(attackOf(wing), nullptr) << "members do not hunt on their own";
    EXPECT_EQ(attackOf(third), nullptr);
    EXPECT_TRUE(aiOf(wing).hasOrderOfType(OrdT_Defend)) << "their standing orders stay for when they leave";
    raider->kill(true);
}

// Traces the committed strength from call to arrival: radius 3 gives 3 * 3 = 9 while the guard is
// under way, and 0 once the respond order has ended.
TEST_F(Defending, AFreeUnitAnswersACallAndItsStrengthStaysCommittedWhileItResponds)
{
    objHulled* guard = defender({0, 0, 0});
    guard->radius = 3;
    aiOf(guard).defendRange = 0; // any distance
    objHulled* raider = enemyWarshipIn(other);
    // The call asks for 40, far more than the 9 this guard can bring, so the need is not met by
    // its answer.
    ASSERT_TRUE(us->setDefenseNeed(other, 40, 0));
    ASSERT_TRUE(runUntil([&] { return respondOf(guard) != nullptr; }, 40));
    EXPECT_EQ(respondOf(guard)->getTargetObject(), other);
    EXPECT_FLOAT_EQ(responding(other), 9.f) << "the defender's radius squared";
    EXPECT_EQ(aiOf(guard).getOrder(2)->getType(), OrdT_Goto) << "the way home behind the standing order";

    run(2);
    ASSERT_NE(respondOf(guard), nullptr) << "the threat is still there";
    EXPECT_EQ(respondOf(guard)->getHomeSystem(), system);
    EXPECT_GT(guard->velocity.getLength(), 0.1f) << "on its way";
    // The guard is moved by hand instead of flying the 400 units. Its position is reset as well,
    // since it is now measured from the centre of `other`.
    guard->setParent(other); // it arrives
    guard->position = {0, 0, 0};
    // Only `other` is ticked here, so the clock is moved on by hand by the same 0.05 the tick is
    // given. That tick runs the guard's respond order, which notices the arrival.
    setGameTime(currentGameTime() + 0.05);
    other->tick(0.05f);
    EXPECT_EQ(respondOf(guard), nullptr) << "the respond order ends on arrival";
    EXPECT_FLOAT_EQ(responding(other), 0.f) << "and takes its strength back";
    raider->kill(true);
}

// The trip runs from 1000 to 1400, so its middle is 1200: at 1010 the order may still be dropped,
// at 1250 it goes on even without a threat. An enemy still present keeps it going from anywhere in
// the table.
TEST_F(Defending, ACallWhoseThreatHasGoneIsDroppedOnlyInTheFirstHalfOfTheTrip)
{
    struct Case {
        const char* name;
        float x; // the unit's place on the line from home (1000) to the called system (1400)
        bool enemyThere;
        int result;
    };
    const Case cases[] = {
        {"at home, threat gone", 1010, false, orderDone},
        {"past the middle, threat gone", 1250, false, orderIdle},
        {"at home, enemy military there", 1010, true, orderIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the x on the map into one relative to the home system: 1250 becomes 250.
        objHulled* unit = ship({c.x - system->position.X, 0, 0}, us); // still listed in its home system
        objHulled* raider = c.enemyThere ? enemyWarshipIn(other) : nullptr;
        // Executed directly and not through a queue, so that the result code of a single step can
        // be checked.
        respond_order order(other);
        EXPECT_EQ(order.execute(unit), c.result);
        EXPECT_EQ(order.getHomeSystem(), system);
        unit->kill(true);
        if (raider)
            raider->kill(true);
        // Lets `other` count again without the raider, so that its presence does not reach into a
        // later case.
        other->tick(0.05f);
    }
}

} // namespace
} // namespace qvtest
