// What the action list's items do to the selection: attack and move orders (a fleet's commander alone, orbiting
// units and the target left out), clearing orders with and without Control, and supplies.
#include <gtest/gtest.h>

#include "foundation/wire_encodings.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/goto_order.h"
#include "tests/controls/action_list_fixture.h"
#include "universe/orbit_mover.h"

using namespace qvtest;

namespace {

// Checks what choosing an item of the action list does to orders and supply commands. Each test
// makes units or planets, sets the selection and modifier keys where they matter, and then calls
// choose, which opens the list and runs the entry with the given text. Results are read back from
// the order queue of each unit's AI or from the empire's command count. choose returns false when
// the menu lacks the item, so its result also tells whether an item is offered.
class ActionCallbacks : public ActionListTest {
protected:
    // A unit without an AI counts as having no orders, so an expected count of zero also holds for
    // it.
    static unsigned ordersOfType(const generic_object* unit, unsigned type)
    {
        unsigned count = 0;
        const ObjectAI* ai = unit->getAI();
        for (unsigned i = 0; ai && i < ai->getOrderCount(); ++i)
            count += ai->getOrder(i)->getType() == type;
        return count;
    }
    // The arrival distance of the unit's first order, a move order.
    static float gotoDistance(const generic_object* unit)
    {
        // The distance is read from the order's written form. The reads must keep the order of the
        // fields: an eight-bit type, the compact target id, then the float. The caller makes sure
        // that a first order exists.
        BitStream out;
        unit->getAI()->getOrder(0)->write(out);
        uint8_t type = 0;
        uint32_t target = 0;
        float distance = -1;
        out.ReadBits(type, 8);
        readCompactUint(out, target);
        out.Read(distance);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(type, uint8_t(OrdT_Goto));
        return distance;
    }
    // A unit of ours moved along an orbit.
    objHulled* orbitingUnit()
    {
        hull_list* layout = new hull_list(nullptr, 1, {});
        auto* body = new objHulled(std::make_unique<OrbitMover>(), us, layout);
        // Dropped only once the body has been built from it, as the creating reference keeps the
        // layout alive until then.
        layout->drop();
        body->setParent(system);
        return body;
    }
};

TEST_F(ActionCallbacks, AttackingASystemMovesIntoItAndAnythingElseIsAttacked)
{
    objHulled* fighter = warship(us);
    generic_object* enemy = warship(them, {30, 0, 0});
    solarSystem* other = otherSystem();
    selection.selected = {fighter};

    ASSERT_TRUE(choose(fighter, other, L"#RM_Attack"));
    ASSERT_EQ(fighter->getAI()->getOrderCount(), 1u);
    // otherSystem has a radius of 50, so the expected distance is 45.
    EXPECT_FLOAT_EQ(gotoDistance(fighter), 0.9f * other->radius) << "into the system, not onto its centre";

    // The first round has to replace the move order and the second the attack from the first. If
    // attacks were appended, the count below would be 2.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(choose(fighter, enemy, L"#RM_Attack"));
    EXPECT_EQ(ordersOfType(fighter, OrdT_Attack), 1u) << "an attack replaces the orders, even an attack";
    EXPECT_EQ(ordersOfType(fighter, OrdT_Goto), 0u);
}

// A selected commander takes its selected members along; members of a commander that is not selected, the target
// itself and units that orbit get nothing from the commander's order.
TEST_F(ActionCallbacks, MovesGoToCommandersNotTheirMembersAndSkipOrbitingUnits)
{
    generic_object* lead = warship(us);
    generic_object* member = warship(us, {3, 0, 0});
    generic_object* otherLead = warship(us, {6, 0, 0});
    generic_object* otherMember = warship(us, {9, 0, 0});
    generic_object* orbiting = orbitingUnit();
    generic_object* target = warship(us, {40, 0, 0});
    fleetOf(lead, {member});
    fleetOf(otherLead, {otherMember});
    // otherLead is left out so that otherMember has no selected commander. The target and the
    // orbiting unit are included on purpose: unselected, their zero counts would prove nothing.
    selection.selected = {lead, member, otherMember, orbiting, target};
    setModifiers(true, false, false);

    ASSERT_TRUE(choose(lead, target, L"#RM_MoveTo"));
    EXPECT_EQ(ordersOfType(lead, OrdT_Goto), 1u);
    EXPECT_EQ(ordersOfType(member, OrdT_Goto), 0u) << "the member moves with its commander only";
    EXPECT_EQ(ordersOfType(otherMember, OrdT_Goto), 1u) << "its commander is not selected: it moves itself";
    EXPECT_EQ(ordersOfType(otherLead, OrdT_Goto), 0u);
    EXPECT_EQ(ordersOfType(orbiting, OrdT_Goto), 0u) << "an orbiting unit is not moved";
    EXPECT_EQ(ordersOfType(target, OrdT_Goto), 0u) << "the target does not move to itself";
}

TEST_F(ActionCallbacks, ClearingOrdersKeepsAutomationUnlessControlIsHeld)
{
    struct Case {
        const char* name;
        bool control;
        unsigned ordersLeft;
    } cases[] = {{"without Control", false, 1}, {"with Control", true, 0}};
    for (const Case& c : cases) {
        // A fresh unit for each case, so the queue holds just the two orders appended here.
        objHulled* unit = warship(us);
        unit->getAI()->appendOrder(std::make_unique<defend_order>());
        unit->getAI()->appendOrder(std::make_unique<goto_order>(system, 10, true));
        selection.selected = {unit};
        setModifiers(false, c.control, false);
        ASSERT_TRUE(choose(unit, unit, L"#RM_ClearOrders")) << c.name;
        EXPECT_EQ(unit->getAI()->getOrderCount(), c.ordersLeft) << c.name;
        // Together with the count this identifies the survivor: one order left and no move order
        // means the defend order stayed.
        EXPECT_EQ(ordersOfType(unit, OrdT_Goto), 0u) << c.name;
        // Control is released before the second try, so the item's absence there comes from the
        // empty queue and not from the key.
        setModifiers(false, false, false);
        // Only the case with Control empties the queue; in the other the remaining defend order
        // means there is no empty queue to test.
        if (c.ordersLeft == 0) {
            EXPECT_FALSE(choose(unit, unit, L"#RM_ClearOrders")) << c.name << ": no orders, nothing to clear";
        }
    }
}

TEST_F(ActionCallbacks, SuppliesAreAskedOnlyForWhatIsMissing)
{
    struct Case {
        const char* name;
        float fuel, fuelMax;
        size_t commands;
    } cases[] = {
        {"empty queue, full fuel", 10, 10, 0},
        {"fuel short", 4, 10, 1},
    };
    for (const Case& c : cases) {
        objHabitation* depot = planet(us);
        // The fuel is set before the choice: 10 of 10 lacks nothing and gives no command, while 4
        // of 10 gives one.
        State& fuel = depot->getOrCreateState(L"Fuel");
        fuel.val = c.fuel;
        fuel.max = c.fuelMax;
        // Both cases share one empire, so commands from earlier steps must go before counting.
        us->clearCommands();
        // The item is offered in both cases, even with full fuel; only the number of commands
        // differs.
        ASSERT_TRUE(choose(depot, depot, L"#RM_Supply")) << c.name;
        EXPECT_EQ(us->commandCount(), c.commands) << c.name;
        us->clearCommands();
    }
}

} // namespace
