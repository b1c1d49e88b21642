// Parking: orbits started by autoPark and orbitAround, what a parked ship chooses to orbit, leaving an orbit, the
// orbit-chain check and the orbit messages a server sends.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/universe/mover_fixture.h"
#include "universe/mover_messages.h"
#include "universe/star.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// Puts parked ships beside planets, stars and other ships, starts their orbits by autoPark, by
// orbitAround or by ticking them to rest, and checks the path, the chosen centre or the messages
// against values worked out here. Parking must come before an orbit, since it creates the orbit,
// still inactive, that the other calls start. The recording server sees messages only in tests
// that install it in networkLink. Its record keeps growing and is decoded from the start each
// time, so tests count the entries or clear them between steps.
constexpr float pi = std::numbers::pi_v<float>;

class ParkTest : public MoverTest {
protected:
    // A parked ship whose orbit is not running yet.
    Body* addParkedShip(const vector3df& at, float thrust = 10, float radius = 1, generic_object* parent = nullptr)
    {
        Body* ship = addShip(at, thrust, radius, parent);
        moverOf(ship).setParked(true);
        return ship;
    }

    // The changes a recording server saw, decoded.
    std::vector<OrbitChange> sentChanges() const
    {
        std::vector<OrbitChange> changes;
        for (const auto& bytes : server.sent) {
            BitStream in(bytes.data(), bytes.size(), false);
            OrbitChange change;
            // EXPECT cannot end this non-void function, so an undecodable message is reported and
            // still takes its place in the list, which keeps the counts right.
            EXPECT_TRUE(readOrbitChange(in, change));
            changes.push_back(change);
        }
        return changes;
    }

    RecordingServer server;
};

TEST_F(ParkTest, AParkedShipOrbitsANearbyPlanetAlongACircleForAFullYear)
{
    Body* planet = addBody(kindPlanet, {100, 0, -50}, nullptr, 40);
    // About 54 from the planet, inside the reach of 40 + 1 + 30 = 71 that autoPark allows.
    const vector3df d(50, 3, 20);
    Body* ship = addParkedShip(planet->position + d);
    moverOf(ship).autoPark(*ship);
    ASSERT_EQ(moverOf(ship).getOrbitTarget(), planet);

    // Around a body other than a star: mass 2, mass radius 4, so the year is 2 (R / 4)^1.5.
    const float R = std::sqrt(d.X * d.X + d.Z * d.Z);
    const float year = 2 * std::pow(R / 4, 1.5f);
    EXPECT_NEAR(moverOf(ship).getOrbit()->yearLength, year, 1e-3f * year);
    const float startAngle = std::atan2(d.Z, d.X);
    const float dt = year / 400;
    for (int i = 1; i <= 400; ++i) {
        tickMover(ship, dt);
        const float t = i * dt, angle = startAngle + 2 * pi * t / year;
        const vector3df expected =
            planet->position + vector3df(R * std::cos(angle), d.Y * std::cos(2 * pi * t / year), R * std::sin(angle));
        ASSERT_LE(ship->position.getDistanceFrom(expected), 2e-3f * R) << "tick " << i;
        // The destination travels with the orbiting ship, so no old point is left in it.
        ASSERT_EQ(moverOf(ship).getDestination(), ship->getPosition());
    }
    EXPECT_NEAR(ship->velocity.getLength(), 2 * pi * R / year, 0.02f * 2 * pi * R / year);
    // The planet moves: its orbiter follows.
    planet->position += vector3df(10, 0, 0);
    const vector3df before = ship->position;
    // So short a tick moves the ship only about 0.003 along its orbit: the step of 10 can only
    // come from the planet.
    tickMover(ship, 0.001f);
    EXPECT_NEAR(ship->position.X - before.X, 10, 0.1f);
}

TEST_F(ParkTest, AutoParkChoosesAPlanetOrAHeavyBodyWithinReachElseTheLastStar)
{
    struct Case {
        const char* what;
        int kind;
        double mass;
        float distance; // from the body; reach = its radius 20 + own radius 1 + 30 = 51
        bool starts;    // expected: the body (else the fallback star)
    };
    // A body that is no planet has to be strictly heavier than 1000 times the ship: 1000.5 is
    // taken and 1000 is not. The distance limit is inclusive, so a planet at 51 still counts.
    const Case cases[] = {
        {"planet within reach", kindPlanet, 1, 51, true},
        {"planet beyond reach", kindPlanet, 1, 51.1f, false},
        {"heavy body within reach", kindHulled, 1000.5, 40, true},
        {"body of exactly 1000 times the mass", kindHulled, 1000, 40, false},
    };
    for (const Case& c : cases) {
        Body* body = addBody(c.kind, {0, 0, 0}, nullptr, 20);
        body->setBaseMass(c.mass);
        // Both stars share the body's place, so distance cannot decide between them: the fallback
        // has to be the one attached last.
        auto* firstStar = new objStar();
        firstStar->setParent(system);
        firstStar->position.set(0, 0, 0);
        auto* lastStar = new objStar();
        lastStar->setParent(system);
        lastStar->position.set(0, 0, 0);
        Body* ship = addParkedShip({c.distance, 0, 0});
        moverOf(ship).autoPark(*ship);
        EXPECT_TRUE(moverOf(ship).isOrbiting()) << c.what;
        EXPECT_EQ(moverOf(ship).getOrbitTarget(), c.starts ? body : static_cast<generic_object*>(lastStar)) << c.what;
        for (generic_object* o : {static_cast<generic_object*>(ship), static_cast<generic_object*>(body),
                                  static_cast<generic_object*>(firstStar), static_cast<generic_object*>(lastStar)})
            o->kill(true);
    }
}

TEST_F(ParkTest, AutoParkOutsideASystemOrWhileReparentingStopsTheOrbit)
{
    networkLink.install(&server);
    Body* inGalaxy = addParkedShip({0, 0, 0}, 10, 1, galaxy);
    Body* leaving = addParkedShip({0, 0, 0});
    Body* planet = addBody(kindPlanet, {5, 0, 0}, nullptr, 10);
    leaving->setFlag(objForceReparent, true);
    for (Body* ship : {inGalaxy, leaving}) {
        SCOPED_TRACE(ship == inGalaxy ? "in the galaxy" : "leaving");
        // An orbit is started directly so that autoPark has something to stop. Starting it sends a
        // message of its own, so the record is cleared before the call under test.
        moverOf(ship).orbitAround(planet, *ship);
        ASSERT_TRUE(moverOf(ship).isOrbiting());
        server.sent.clear();
        moverOf(ship).autoPark(*ship);
        EXPECT_FALSE(moverOf(ship).isOrbiting());
        ASSERT_EQ(sentChanges().size(), 1u);
        EXPECT_EQ(sentChanges()[0].subCode, orbitStoppedCode);
        EXPECT_EQ(sentChanges()[0].objectUID, ship->getUID());
    }
    // Not parked: autoPark does nothing at all.
    Body* free = addShip({5, 0, 0}, 10);
    moverOf(free).autoPark(*free);
    // Null rather than inactive: autoPark must not even create an orbit for a ship that is not
    // parked.
    EXPECT_EQ(moverOf(free).getOrbit(), nullptr);
}

TEST_F(ParkTest, OrbitsAroundStarsUseTheStarsPullAndMovingStarsTheSystemCentre)
{
    auto* still = new objStar();
    still->radius = 500;
    still->setParent(system);
    still->position.set(0, 0, 0);
    Body* ship = addParkedShip({3000, 0, 4000});
    moverOf(ship).orbitAround(still, *ship);
    const OrbitOtherMover& orbit = *moverOf(ship).getOrbit();
    EXPECT_EQ(orbit.getCentre(), still);
    // g = R / star radius, mass = star radius x 9.09e-5: a year of 4 g^1.5 / mass.
    const float g = 5000.f / 500;
    // The flat distance is 5000, so g = 10. The mass is 500 x 9.09e-5 = 0.04545, and the year 4 x
    // 31.62 / 0.04545, about 2783.
    EXPECT_NEAR(orbit.yearLength, 4 * g * std::sqrt(g) / (500 * 9.09090886125341e-05f), 1e-2f);
    // The year starts at a quarter whatever the ship's angle about the centre: the announcement
    // test expects the same for a ship straight along +x.
    EXPECT_FLOAT_EQ(orbit.yearPosition, 0.25f);

    auto* moving = new objStar(std::make_unique<OrbitMover>());
    moving->radius = 500;
    moving->setParent(system);
    moving->position.set(100, 0, 0);
    Body* other = addParkedShip({0, 0, 800});
    moverOf(other).orbitAround(moving, *other);
    EXPECT_EQ(moverOf(other).getOrbit()->getCentre(), nullptr);
    // The star stands at (100, 0, 0), so measuring from it would give about 806 instead of 800.
    EXPECT_NEAR(moverOf(other).getOrbit()->radius, 800, 1e-3f) << "measured from the system centre";
    tickMover(other, 0.001f);
    EXPECT_LE(other->position.getDistanceFrom({0, 0, 800}), 1.f);
}

TEST_F(ParkTest, OrbitChainsThatReturnOrRunToFiveLinksAreRefused)
{
    // A planet that orbits freely (no centre object) carries a moon: orbiting the moon is fine.
    auto planetMover = std::make_unique<MobileMover>();
    planetMover->setParked(true);
    // Made active by hand with no centre object, so a walk along the chain ends at this planet.
    planetMover->getOrbit()->active = true;
    Body* planet = addBody(kindPlanet, {0, 0, 0}, std::move(planetMover), 30);
    Body* moon = addParkedShip({50, 0, 0}, 0, 5);
    moverOf(moon).orbitAround(planet, *moon);
    Body* ship = addParkedShip({70, 0, 0});
    EXPECT_TRUE(canOrbitAround(moon, ship));
    EXPECT_FALSE(canOrbitAround(ship, ship));

    // A ring: the moon orbits the ship, so the ship may not orbit the moon.
    moverOf(moon).orbitAround(ship, *moon);
    // The ship has no orbit yet, but following the candidate's chain leads from the moon straight
    // back to it.
    EXPECT_FALSE(canOrbitAround(moon, ship));

    // chain[0] orbits chain[1] ... : a candidate with 4 links is accepted, with 5 refused.
    std::vector<Body*> chain;
    for (int i = 0; i < 6; ++i)
        chain.push_back(addParkedShip({float(100 * i), 0, 300}, 0));
    // The last ship orbits nothing and ends the chain. From chain[1] there are 4 links to it, from
    // chain[0] there are 5.
    for (int i = 0; i < 5; ++i)
        moverOf(chain[size_t(i)]).orbitAround(chain[size_t(i) + 1], *chain[size_t(i)]);
    EXPECT_TRUE(canOrbitAround(chain[1], ship));
    EXPECT_FALSE(canOrbitAround(chain[0], ship));
}

TEST_F(ParkTest, NewDestinationsLeaveAnOrbitOnlyWithThrust)
{
    struct Case {
        float thrust;
        int order; // 0 destination, 1 target, 2 target with offset
        bool leaves;
    };
    // The limit lies at a thrust of 0.0001, inclusive: 0.00005 keeps the orbit and 0.0001 leaves
    // it. A ship without thrust could not fly to the new place anyway.
    for (const Case c : {Case{1, 0, true}, Case{1, 1, true}, Case{1, 2, true}, Case{0, 0, false},
                         Case{0.00005f, 1, false}, Case{0.0001f, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "thrust " << c.thrust << ", order " << c.order);
        Body* planet = addBody(kindPlanet, {0, 0, 0}, nullptr, 30);
        Body* ship = addParkedShip({40, 0, 0}, c.thrust);
        MobileMover& mover = moverOf(ship);
        mover.orbitAround(planet, *ship);
        if (c.order == 0)
            mover.setDestination({0, 0, 0});
        else if (c.order == 1)
            mover.setTarget(planet);
        else
            mover.setTargetOffset(planet, {1, 1, 1});
        EXPECT_EQ(mover.isOrbiting(), !c.leaves) << c.thrust << " " << c.order;
        // Leaving the orbit does not unpark the ship, so it may park itself again once it comes to
        // rest.
        EXPECT_TRUE(mover.isParked());
        ship->kill(true);
        planet->kill(true);
    }
}

TEST_F(ParkTest, TheTickAfterAnOrbitAnnouncesItsEnd)
{
    networkLink.install(&server);
    Body* planet = addBody(kindPlanet, {0, 0, 0}, nullptr, 30);
    Body* ship = addParkedShip({40, 0, 0});
    moverOf(ship).orbitAround(planet, *ship);
    // The start is sent by orbitAround itself, before any tick.
    ASSERT_EQ(sentChanges().size(), 1u);
    const OrbitChange started = sentChanges()[0];
    EXPECT_EQ(started.subCode, orbitStartedCode);
    EXPECT_EQ(started.centreUID, planet->getUID());
    EXPECT_EQ(started.block.yearPosition, 0.25f);

    tickMover(ship, 0.1f);
    EXPECT_EQ(server.sent.size(), 1u) << "orbiting sends nothing more";
    // This ends the orbit but sends nothing yet. The next tick notices that an announced orbit has
    // stopped and reports it.
    moverOf(ship).setDestination({900, 0, 0});
    tickMover(ship, 0.1f);
    ASSERT_EQ(sentChanges().size(), 2u);
    EXPECT_EQ(sentChanges()[1].subCode, orbitStoppedCode);
    tickMover(ship, 0.1f);
    EXPECT_EQ(server.sent.size(), 2u) << "announced once";
}

TEST_F(ParkTest, ParkingDropsTheTargetAndUnparkingStopsTheOrbit)
{
    Body* planet = addBody(kindPlanet, {0, 0, 0}, nullptr, 30);
    Body* ship = addShip({40, 0, 0}, 1);
    MobileMover& mover = moverOf(ship);
    mover.setTarget(planet);
    mover.setParked(true);
    EXPECT_EQ(mover.getTarget(), nullptr);
    // Parking alone creates the orbit without starting it: the mover is parked but not yet
    // orbiting.
    ASSERT_NE(mover.getOrbit(), nullptr);
    EXPECT_FALSE(mover.isOrbiting());
    mover.orbitAround(planet, *ship);
    EXPECT_TRUE(mover.isOrbiting());
    mover.setParked(false);
    EXPECT_FALSE(mover.isOrbiting());
    EXPECT_EQ(mover.getOrbitTarget(), nullptr);
}

TEST_F(ParkTest, AParkedShipThatComesToRestParksItself)
{
    // Without thrust it drifts to a stop; with thrust it brakes at its destination. Either way it then orbits.
    for (const float thrust : {0.f, 10.f}) {
        Body* planet = addBody(kindPlanet, {0, 0, 0}, nullptr, 30);
        Body* ship = addParkedShip({40, 0, 0}, thrust);
        // With its own place as the destination, the ship with thrust counts as arrived and only
        // has to brake.
        moverOf(ship).setDestination(ship->getPosition());
        ship->velocity.set(0.5f, 0, 0);
        // Drifting loses one unit of speed per second, so 0.5 is gone after two ticks. Twenty
        // ticks are only an upper bound that keeps a failure from looping forever.
        for (int i = 0; i < 20 && !moverOf(ship).isOrbiting(); ++i)
            tickMover(ship, 0.25f);
        EXPECT_EQ(moverOf(ship).getOrbitTarget(), planet) << thrust;
        ship->kill(true);
        planet->kill(true);
    }
}

TEST_F(ParkTest, AnOrbitAboutNoObjectDoesNotRunInDeepSpace)
{
    Body* ship = addParkedShip({0, 0, 0}, 10, 1, galaxy);
    // The destination has to be set before the orbit is made active: with a thrust of 10, setting
    // it afterwards would end the orbit and leave nothing to test.
    moverOf(ship).setDestination({500, 0, 0});
    moverOf(ship).getOrbit()->active = true; // a fixed-point orbit, as a loaded or made orbit may have
    tickMover(ship, 0.1f);
    EXPECT_GT(ship->velocity.X, 0) << "it flies rather than circle the galaxy's origin";
}

} // namespace
} // namespace qvtest
