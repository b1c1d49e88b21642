// The replica mover: straight-line interpolation between samples with a short extrapolation, orientation by
// slerp, orbits announced by the server, and the reported destination.
#include <gtest/gtest.h>

#include "tests/universe/mover_fixture.h"
#include "universe/fake_mobile_mover.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

class ReplicaTest : public MoverTest {
protected:
    void SetUp() override
    {
        MoverTest::SetUp();
        auto mover = std::make_unique<FakeMobileMover>();
        replica = mover.get();
        ship = addBody(kindHulled, {1, 1, 1}, std::move(mover));
        replica->snapshot(*ship); // as the maker does: without samples the replica stays where it was made
    }

    // The object's clock at `time`, then a tick, as its system's tick would do.
    void tickAt(double time, float dt = 0.05f)
    {
        ship->time = time;
        replica->tick(dt, *ship);
    }

    FakeMobileMover* replica = nullptr;
    Body* ship = nullptr;
};

TEST_F(ReplicaTest, TheFirstSampleBeforeAnyTickPlacesTheObjectAtOnce)
{
    replica->applyUpdate({100, 0, 0}, {0, 90, 0}, 5.0);
    tickAt(4.0);
    EXPECT_EQ(ship->position, vector3df(100, 0, 0));
    EXPECT_NEAR(ship->rotation.Y, 90, 1e-3f);
}

TEST_F(ReplicaTest, BetweenSamplesTheObjectMovesOnALineAndStopsShortlyAfterTheNewest)
{
    replica->applyUpdate({0, 0, 0}, {}, 0.0);
    tickAt(10.0);
    replica->applyUpdate({40, -20, 8}, {}, 12.0); // starts from the object at time 10
    const vector3df start(0, 0, 0), end(40, -20, 8);
    struct Case {
        double time;
        float fraction;
    };
    // Span 2 s: extrapolation ends 0.125 s past the newest sample, at 1 + 0.125 / 2.
    for (const Case c : {Case{9.0, 0}, Case{10.0, 0}, Case{10.5, 0.25f}, Case{11.0, 0.5f}, Case{12.0, 1},
                         Case{12.1, 1.05f}, Case{12.125, 1.0625f}, Case{20.0, 1.0625f}}) {
        tickAt(c.time);
        EXPECT_LE(ship->position.getDistanceFrom(start + (end - start) * c.fraction), 1e-4f) << c.time;
    }
}

TEST_F(ReplicaTest, ASampleAtTheStartTimeHoldsTheObject)
{
    tickAt(3.0);
    replica->applyUpdate({50, 0, 0}, {}, 3.0);
    tickAt(3.5);
    EXPECT_EQ(ship->position, vector3df(1, 1, 1));
}

TEST_F(ReplicaTest, ALateSampleMovesTheObjectToIt)
{
    tickAt(3.0);
    replica->applyUpdate({50, 0, 0}, {}, 2.999);
    tickAt(3.1);
    EXPECT_EQ(ship->position, vector3df(50, 0, 0)) << "not extrapolated backwards by 0.125 / -0.001";
}

TEST_F(ReplicaTest, OrientationTurnsBySlerpBetweenSamples)
{
    replica->applyUpdate({0, 0, 0}, {0, 0, 0}, 0.0);
    tickAt(1.0);
    replica->applyUpdate({0, 0, 0}, {0, 90, 0}, 2.0);
    tickAt(1.5);
    EXPECT_NEAR(ship->rotation.Y, 45, 1e-2f);
    tickAt(2.5);
    EXPECT_NEAR(ship->rotation.Y, 90, 1e-2f);
    setGameTime(1.5);
    EXPECT_NEAR(replica->getRotation(0, *ship).Y, 45, 1e-2f) << "drawing reads the current game time";
    EXPECT_NEAR(replica->getFuturePosition(0, *ship).X, 0, 1e-4f);
}

TEST_F(ReplicaTest, AnAnnouncedOrbitMovesTheReplicaAsTheServerMovesTheOriginal)
{
    Body* planet = addBody(kindPlanet, {0, 0, 0}, nullptr, 30);
    // The server's side: a parked ship in orbit about the planet.
    Body* original = addShip({50, 0, 20}, 1);
    moverOf(original).setParked(true);
    moverOf(original).orbitAround(planet, *original);
    const OrbitOtherMover& served = *moverOf(original).getOrbit();

    replica->startOrbit(served.getBlock(), served.offset, planet);
    EXPECT_TRUE(replica->isOrbiting());
    for (int i = 0; i < 50; ++i) {
        tickMover(original, 0.2f);
        tickAt(0, 0.2f);
        ASSERT_LE(ship->position.getDistanceFrom(original->position), 1e-3f) << "tick " << i;
    }
    // Samples while orbiting change nothing that shows; after the stop the replica interpolates from the orbit.
    replica->applyUpdate({999, 0, 0}, {}, 1.0);
    tickAt(0.5, 0.2f);
    tickMover(original, 0.2f);
    EXPECT_LE(ship->position.getDistanceFrom(original->position), 1e-3f);
    const vector3df leftAt = ship->position;
    replica->stopOrbit();
    EXPECT_EQ(replica->getOrbit().getCentre(), nullptr);
    replica->applyUpdate({leftAt.X + 10, leftAt.Y, leftAt.Z}, {}, 2.0);
    tickAt(1.25); // from time 0.5 to 2.0: half way
    EXPECT_LE(ship->position.getDistanceFrom(leftAt + vector3df(5, 0, 0)), 1e-3f);
}

TEST_F(ReplicaTest, TheReportedDestinationAndTargetAreKept)
{
    EXPECT_FALSE(replica->canMove());
    replica->setThrust(1);
    EXPECT_TRUE(replica->canMove());
    Body* target = addBody(kindPlanet, {5, 5, 5});
    replica->setTarget(target);
    EXPECT_EQ(replica->getTarget(), target);
    EXPECT_TRUE(replica->getHasDestination());
    ship->setDestination({1, 2, 3}, {9, 9, 9});
    EXPECT_EQ(replica->getTarget(), nullptr);
    EXPECT_EQ(replica->getDestination(), vector3df(1, 2, 3));

    setGameTime(7.0);
    applyUpdateIfReplica(ship->getMover(), {3, 3, 3}, {});
    tickAt(7.0);
    EXPECT_EQ(ship->position, vector3df(3, 3, 3));
    Body* other = addShip({0, 0, 0}, 1);
    applyUpdateIfReplica(other->getMover(), {3, 3, 3}, {});
    EXPECT_EQ(other->position, vector3df(0, 0, 0));
}

} // namespace
} // namespace qvtest
