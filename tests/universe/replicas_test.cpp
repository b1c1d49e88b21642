// Client replicas of ships and planets: they follow the server's motion, forward their orders and do none of the
// game-rule work of their bases.
#include "app/app_state.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/fake_mobile_mover.h"
#include "universe/replicas.h"

using namespace qvtest;

namespace {

// Shares one armor definition of size 2.5. The fraction matters to the structure test, where it
// shows how used space is rounded when a structure goes.
class Replica : public ObjectLinksTest {
protected:
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        armor = &newDef(L"Armor");
        armor->size = 2.5f;
        design.knownDefs = {armor};
    }
    FakeDef* armor;
};

// The position is checked as a range, above 1 and at most 100, so the test asks for motion towards
// the sample without fixing the curve the mover takes.
TEST_F(Replica, AShipFollowsTheServersMotionSamples)
{
    auto* ship = new sgHulled(FakeDesign::as(&layoutOf({armor})));
    ship->setParent(system(0));
    EXPECT_TRUE(FakeOrders::of(ship->getAI())->forwarder);
    EXPECT_FLOAT_EQ(ship->getRetargetTime(), 1e35f);
    auto* mover = static_cast<FakeMobileMover*>(ship->getMover());
    mover->applyUpdate({0, 0, 0}, {0, 0, 0}, 0.0);
    mover->applyUpdate({100, 0, 0}, {0, 0, 0}, 1.0);
    // The ship is ticked directly, not through its system, so both clocks are set by hand: 0.5
    // lies halfway between the samples stamped 0.0 and 1.0.
    setGameTime(0.5);
    system(0)->time = 0.5;
    ship->tick(0.5f);
    EXPECT_GT(ship->position.X, 1.f) << "the replica moves towards the newest sample";
    EXPECT_LE(ship->position.X, 100.f);
}

TEST_F(Replica, AShipNeitherTicksItsSubsystemsNorTurnsDerelict)
{
    auto* ship = new sgHulled(FakeDesign::as(&layoutOf({armor})));
    ship->setParent(system(0));
    ship->setOwner(empires.one());
    // Drops the calls recorded while the ship was built and given its first owner. The list is not
    // cleared again, so each later check for emptiness covers everything from here on.
    design.calls.clear();
    for (int i = 0; i < 10; ++i)
        advance(ship, 0.1f);
    EXPECT_TRUE(design.calls.empty()) << "no subsystem ticks";
    ship->setOwner(empires.special());
    EXPECT_TRUE(effects.created.empty()) << "no derelict decay";
    EXPECT_TRUE(design.calls.empty()) << "no owner events, no default orders";
    // Keeps the object readable after the kill, since its subsystem state is read below.
    heldPointer keep(ship);
    ship->kill(false);
    EXPECT_EQ(ship->getSubSystem(0)->state, SS_Active) << "killing leaves the subsystem states";
    EXPECT_TRUE(design.calls.empty()) << "nor are they deactivated";
}

TEST_F(Replica, APlanetsStructuresLeaveWithoutEventsOrStatistics)
{
    auto* planet = new sgHabitation(std::make_unique<FakeMobileMover>(), empires.special());
    planet->setParent(system(0));
    planet->setOwner(empires.one());
    EXPECT_FALSE(planet->usesGovernor());
    EXPECT_TRUE(FakeOrders::of(planet->getAI())->forwarder);
    planet->setStructureSpace(3);
    planet->addStructure(FakeDesign::as(armor));
    planet->addStructure(FakeDesign::as(armor));
    // Set by hand to match two structures of 2.5 each, so the expected value after a removal does
    // not rest on how adding counts space.
    planet->usedSpace = 5;
    // Taken after both structures were added; an equal value at the end shows that the removal
    // itself left the statistic alone.
    const double structures = empires.stat(empires.one(), "Structure");
    design.calls.clear();
    // Two structures occupy indices 0 and 1, so index 2 is the first one past the end; the count
    // and the used space must both stay as they are.
    planet->removeStructure(2); // past the end
    EXPECT_EQ(planet->getStructureTotal(), 2u);
    EXPECT_EQ(planet->usedSpace, 5);
    planet->removeStructure(0);
    EXPECT_EQ(planet->getStructureTotal(), 1u);
    EXPECT_EQ(planet->usedSpace, 2) << "5 - 2.5, made whole after the subtraction";
    EXPECT_TRUE(design.calls.empty());
    EXPECT_EQ(empires.stat(empires.one(), "Structure"), structures);
    EXPECT_FLOAT_EQ(planet->getAbandonTime(), -1.f) << "a replica is never abandoned by its own rules";
}

TEST_F(Replica, APlanetsOwnerChangeCountsButSendsNoMessage)
{
    appState.galaxyLive.store(true);
    auto* planet = new sgHabitation(std::make_unique<FakeMobileMover>(), empires.special());
    planet->setParent(system(0));
    planet->setOwner(empires.one());
    // The second change is the one under test: the planet must leave the first empire's count (1
    // to 0) and enter the second's (0 to 1), all without a message.
    planet->setOwner(empires.two());
    EXPECT_TRUE(empires.messages.empty());
    EXPECT_EQ(system(0)->getStats()->get(empires.two()).planetCount, 1);
    EXPECT_EQ(system(0)->getStats()->get(empires.one()).planetCount, 0);
    EXPECT_TRUE(empires.registered[empires.two()].count(planet));
    for (int i = 0; i < 10; ++i)
        advance(planet, 0.1f);
    EXPECT_EQ(planet->getOwner(), empires.two()) << "no residents, yet no abandonment";
}

} // namespace
