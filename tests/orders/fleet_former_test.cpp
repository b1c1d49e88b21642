// Forming a fleet from collected ships: who leads, what the leader's old fleet hands on, and what joins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/form_new_fleet.h"
#include "tests/orders/fleet_fixture.h"

namespace qvtest {
namespace {

// Fixture for ships handed to `formNewFleet`. The fleets it makes are not in `made`, so the base
// teardown would not disband them.
class FleetFormer : public FleetTest {
protected:
    void TearDown() override
    {
        // Takes the first fleet until none is left, which ends only because `disband` removes the
        // fleet from its owner's list. It has to come before the base teardown, since fleets hold
        // their ships.
        for (empire* e : {us, them})
            while (e->getFleetCount())
                e->getFleet(0)->disband();
        FleetTest::TearDown();
    }

    // A ship of our empire of the hull class (5 combat, 6 carrier, 0 civilian, ...).
    objHulled* shipOfClass(int hullClass, float radius)
    {
        // Ships stand 5 apart along x by their place in `built`: 0, 5, 10 and so on.
        objHulled* body = ship({float(built.size()) * 5, 0, 0}, us, 10, radius);
        setRole(body, hullClass);
        built.push_back(body);
        return body;
    }
    // Hands the objects over in the given order, which decides ties. Callers look for the fleet
    // only after `former` has gone out of scope, so the forming can wait for its destructor.
    static void form(const std::vector<generic_object*>& objects)
    {
        formNewFleet former;
        for (generic_object* object : objects)
            former.act(object);
    }
    static FleetAI* led(generic_object* object) { return asFleet(object->getAI()); }

    std::vector<objHulled*> built;
};

// Class comes before size: radius 1 of class 5 beats radius 9 of class 1. Size decides only within
// the warships or, when there are none, among the rest.
TEST_F(FleetFormer, TheLargestWarshipLeadsElseTheLargestOtherShip)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, float>> ships; // hull class, radius
        size_t leader;
    } cases[] = {
        {"a small warship before a large freighter", {{1, 9}, {5, 1}}, 1},
        {"the larger of two warships", {{5, 1}, {6, 2}, {0, 7}}, 1},
        {"a tie keeps the first", {{0, 2}, {4, 2}}, 0},
        {"the largest of civilians", {{0, 1}, {1, 3}, {4, 2}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the spacing for the new case; it does not remove the earlier ships.
        built.clear();
        std::vector<generic_object*> objects;
        for (const auto& [hullClass, radius] : c.ships)
            objects.push_back(shipOfClass(hullClass, radius));
        form(objects);
        FleetAI* fleet = led(objects[c.leader]);
        ASSERT_NE(fleet, nullptr);
        EXPECT_EQ(fleet->getMemberCount(), objects.size() - 1);
        EXPECT_TRUE(objects[c.leader]->getFlag(objImportant));
        EXPECT_EQ(us->getFleetCount(), 1u);
        // The next case expects exactly one fleet in the list, so this one has to go first.
        fleet->disband();
    }
}

// Creating and destroying the former without a single `act` must not produce an empty fleet.
TEST_F(FleetTest, NothingFormsFromNoShips)
{
    { formNewFleet former; }
    EXPECT_EQ(us->getFleetCount(), 0u);
}

// The same setup runs with warships and with civilians. `lead` has the largest radius and leads
// both times, so only its class decides whether name and formation are handed on.
TEST_F(FleetFormer, AWarshipLeaderHandsOnItsFleetsNameAndFormation)
{
    for (int hullClass : {5, 0}) {
        SCOPED_TRACE(hullClass);
        objHulled* lead = shipOfClass(hullClass, 4);
        objHulled* other = shipOfClass(hullClass, 1);
        objHulled* stray = shipOfClass(0, 1);
        FleetAI* old = us->createFleet(lead);
        ASSERT_NE(old, nullptr);
        us->renameFleet(old, L"Hammer");
        old->setFormationType(FF_Box);
        // Copied now because the old fleet may no longer exist once the new one is formed.
        const int oldID = old->ID;
        ASSERT_NE(us->createFleet(stray), nullptr);

        form({lead, other, stray});
        FleetAI* fleet = led(lead);
        ASSERT_NE(fleet, nullptr);
        EXPECT_NE(fleet->ID, oldID) << "a new fleet";
        EXPECT_EQ(fleet->getMemberCount(), 2u) << "a commander of another fleet gives it up and joins";
        // Comparing two truths checks both directions: class 5 must keep the name, class 0 must
        // not.
        EXPECT_EQ(fleet->getName() == L"Hammer", hullClass == 5);
        EXPECT_EQ(fleet->getFormationType() == FF_Box, hullClass == 5);
        EXPECT_EQ(us->getFleetCount(), 1u) << "the old fleets are gone";
        fleet->disband();
    }
}

// All three radii are equal and `loose` is handed over first, so a plain tie would make it leader.
// `member` wins because it already belongs to a fleet.
TEST_F(FleetFormer, AWarshipInAFleetTakesTheLeadFromOneOfTheSameSizeOutsideAny)
{
    objHulled* loose = shipOfClass(5, 2);
    objHulled* commander = shipOfClass(5, 2);
    objHulled* member = shipOfClass(5, 2);
    FleetAI* old = us->createFleet(commander);
    ASSERT_NE(old, nullptr);
    old->addMember(member);
    form({loose, member});
    FleetAI* fleet = led(member);
    ASSERT_NE(fleet, nullptr) << "the member leads";
    EXPECT_EQ(fleet->getMemberCount(), 1u);
    // `commander` was not handed over, so the old fleet remains with its commander and no members.
    EXPECT_EQ(old->getMemberCount(), 0u) << "it left its old fleet";
}

} // namespace
} // namespace qvtest
