// Fleets as empires keep them: a ship made a fleet's commander, the owner's list by name, members, and giving up
// command.
#include <gtest/gtest.h>

#include "empire/fleet_link.h"
#include "orders/fleet_ai.h"
#include "orders/internal/empire_fleet_link.h"
#include "orders/internal/unit_ai.h"
#include "tests/orders/orders_fixture.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"

namespace qvtest {
namespace {

// Reports itself as a client, which is the one answer the refusal to create fleets is tested
// against.
class ClientSide : public NetworkLink {
public:
    bool isClient() const override { return true; }
};

// Installs the link between empires and fleets around each test. The link has to outlast the base
// teardown, so setup and teardown run in opposite orders.
class EmpireFleets : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        installEmpireFleetLink();
    }
    void TearDown() override
    {
        OrdersTest::TearDown(); // frees the empires, whose fleets go back through the link
        fleetLink.install(nullptr);
    }
};

// `createFleet` returns null for a foreign ship, for no ship and for a ship already in command,
// and leaves the list as it was.
TEST_F(EmpireFleets, AShipOfTheEmpireBecomesAListedFleet)
{
    objHulled* lead = ship({0, 0, 0}, us);
    objHulled* foreign = ship({5, 0, 0}, them);
    EXPECT_EQ(us->createFleet(foreign), nullptr) << "another empire's ship";
    EXPECT_EQ(us->createFleet(nullptr), nullptr);

    FleetAI* fleet = us->createFleet(lead);
    ASSERT_NE(fleet, nullptr);
    EXPECT_EQ(lead->getAI(), fleet);
    EXPECT_TRUE(lead->getFlags() & objImportant);
    EXPECT_EQ(fleetLink->commander(fleet), lead);
    EXPECT_EQ(fleetLink->name(fleet), L"#Fleet1");
    EXPECT_EQ(us->findFleet(L"#Fleet1"), fleet);
    EXPECT_EQ(us->createFleet(lead), nullptr) << "a commander already leads a fleet";
    EXPECT_EQ(us->getFleetCount(), 1u);

    // The refused calls above use up no number, so the second fleet is `#Fleet2`.
    FleetAI* second = us->createFleet(ship({9, 0, 0}, us));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(fleetLink->id(second), fleetLink->id(fleet));
    EXPECT_EQ(fleetLink->name(second), L"#Fleet2");
}

// A refusal must leave no trace: no list entry, and the ship keeps an AI that is not a fleet.
TEST_F(EmpireFleets, ANetworkClientMakesNoFleets)
{
    ClientSide client;
    networkLink.install(&client);
    objHulled* lead = ship({0, 0, 0}, us);
    EXPECT_EQ(us->createFleet(lead), nullptr);
    EXPECT_EQ(us->getFleetCount(), 0u);
    EXPECT_EQ(dynamic_cast<FleetAI*>(lead->getAI()), nullptr);
    // `client` lives on this function's stack, so the link must let go of it before the test body
    // ends and the teardown runs.
    networkLink.install(nullptr);
}

// The owner's list follows the fleet's name; renaming to the same name keeps the entry.
TEST_F(EmpireFleets, RenamingMovesTheListEntry)
{
    FleetAI* fleet = us->createFleet(ship({0, 0, 0}, us));
    ASSERT_NE(fleet, nullptr);
    // The name is already this one. A rename that added the entry and then removed the old name
    // would lose the fleet here.
    us->renameFleet(fleet, L"#Fleet1");
    EXPECT_EQ(us->findFleet(L"#Fleet1"), fleet);
    us->renameFleet(fleet, L"Vanguard");
    EXPECT_EQ(us->findFleet(L"#Fleet1"), nullptr);
    EXPECT_EQ(us->findFleet(L"Vanguard"), fleet);
    EXPECT_EQ(fleetLink->name(fleet), L"Vanguard");
    EXPECT_EQ(us->getFleetCount(), 1u);
}

// Command goes from `lead` to `wing` and then to nobody. The second `giveUpCommand` returns false
// although `lead` still exists, because a commander who steps down leaves the fleet and does not
// become a member.
TEST_F(EmpireFleets, MembersJoinOnlyFromTheOwnerAndCommandPassesDownUntilTheFleetIsGone)
{
    objHulled* lead = ship({0, 0, 0}, us);
    objHulled* wing = ship({3, 0, 0}, us);
    objHulled* stranger = ship({6, 0, 0}, them);
    FleetAI* fleet = us->createFleet(lead);
    ASSERT_NE(fleet, nullptr);
    fleetLink->addMember(fleet, wing);
    fleetLink->addMember(fleet, stranger);
    // Adding the same ship again changes nothing, and the foreign ship before it is turned away,
    // so three calls leave one member.
    fleetLink->addMember(fleet, wing);
    EXPECT_EQ(fleetLink->memberCount(fleet), 1u) << "the commander is not a member";
    EXPECT_EQ(aiOf(wing).fleet, fleet);
    EXPECT_FLOAT_EQ(fleetLink->strength(fleet), 1.f);
    FleetAI* held = fleetLink->fleetOf(wing);
    EXPECT_EQ(held, fleet);
    // `fleetOf` hands out a hold on the fleet, which the caller gives back with `drop`. The null
    // result at the end of the test needs none.
    fleetLink->drop(held);

    EXPECT_TRUE(fleetLink->giveUpCommand(fleet)) << "the wing takes command";
    EXPECT_EQ(fleetLink->commander(fleet), wing);
    EXPECT_EQ(wing->getAI(), fleet);
    EXPECT_EQ(us->getFleetCount(), 1u);
    ASSERT_NE(dynamic_cast<UnitAI*>(lead->getAI()), nullptr) << "the old commander's own queue is back";
    EXPECT_FALSE(lead->getFlags() & objImportant);
    EXPECT_TRUE(wing->getFlags() & objImportant);

    // With no member to take over, the fleet is dissolved and leaves the owner's list. The test
    // has no hold of its own, so `fleet` is not used after this call.
    EXPECT_FALSE(fleetLink->giveUpCommand(fleet)) << "nobody is left to lead";
    EXPECT_EQ(us->getFleetCount(), 0u);
    ASSERT_NE(dynamic_cast<UnitAI*>(wing->getAI()), nullptr);
    // Both ships must forget the fleet, or their queues would keep a pointer to one that is gone.
    EXPECT_EQ(aiOf(lead).fleet, nullptr);
    EXPECT_EQ(aiOf(wing).fleet, nullptr);
    EXPECT_EQ(fleetLink->fleetOf(lead), nullptr);
}

} // namespace
} // namespace qvtest
