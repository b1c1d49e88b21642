// One object's tick reading another object's motion: from the fields when this thread ticks the other's system,
// from the copy the other's thread published when another thread ticks it; and a chase across two systems, each
// ticked by its own processing worker (built to run under the thread sanitizer too).
#include "foundation/thread_data.h"
#include "tests/support/wait_until.h"
#include "tests/universe/galaxy_clock.h"
#include "tests/universe/mover_fixture.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"

using namespace qvtest;

namespace {

// Makes `home` the calling thread's home system for the scope, as a processing worker's tick does.
class HomeFor {
public:
    explicit HomeFor(SystemLockable* home) : saved(threadData().homeSystem) { threadData().homeSystem = home; }
    ~HomeFor() { threadData().homeSystem = saved; }
    HomeFor(const HomeFor&) = delete;
    HomeFor& operator=(const HomeFor&) = delete;

private:
    SystemLockable* saved;
};

class SeenMotionTest : public MoverTest {};

TEST_F(SeenMotionTest, FieldsUnderTheOwnSystemAndThePublishedCopyUnderAnother)
{
    solarSystem* own = system; // at (1000, 0, 0)
    auto* other = new solarSystem();
    other->position.set(-4000, 0, 500);
    other->setParent(galaxy);
    Body* planet = addBody(kindPlanet, {100, 0, 0}, nullptr, 10, own);
    Body* moon = addBody(kindHulled, {0, 0, 20}, nullptr, 1, planet); // two frames deep: planet, then system
    Body* ship = addShip({5, 6, 7}, 1, 1, own);
    for (Body* body : {planet, moon, ship}) {
        body->velocity.set(1, 2, 3);
        body->acceleration.set(0, 0, 1);
        body->publishMotion();
        // The fields move on after the publication, as they do inside the object's own next tick.
        body->position += {50, 0, 0};
        body->velocity.set(9, 9, 9);
    }

    struct Case {
        const char* reader;
        SystemLockable* home;
        bool fields;
    };
    const Case cases[] = {
        {"a thread that ticks no system (its caller holds the lock)", nullptr, true},
        {"the worker that ticks the objects' system", own, true},
        {"a worker ticking another system", other, false},
        {"a worker ticking deep space", galaxy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const HomeFor home(c.home);
        // Published: planet (100,0,0) in the system at (1000,0,0); the moon (0,0,20) around the planet.
        const irr::core::vector3df shipAt = c.fields ? irr::core::vector3df(1055, 6, 7) : irr::core::vector3df(1005, 6, 7);
        const irr::core::vector3df moonAt =
            c.fields ? irr::core::vector3df(1200, 0, 20) : irr::core::vector3df(1100, 0, 20);
        EXPECT_EQ(ship->seenPosition(), shipAt);
        EXPECT_EQ(moon->seenPosition(), moonAt) << "each frame of the chain read the same way";
        EXPECT_EQ(ship->seenRelativePosition(), shipAt - irr::core::vector3df(1000, 0, 0));
        const generic_object::SeenMotion seen = ship->seenMotion();
        EXPECT_EQ(seen.position, shipAt);
        EXPECT_EQ(seen.velocity, c.fields ? irr::core::vector3df(9, 9, 9) : irr::core::vector3df(1, 2, 3));
        EXPECT_EQ(seen.acceleration, irr::core::vector3df(0, 0, 1));
        EXPECT_TRUE(seen.steered) << "a free-flight mover with thrust, not parked";
        EXPECT_FALSE(planet->seenMotion().steered) << "no mover";
        EXPECT_EQ(ship->tickedByThisThread(), c.fields);
    }
}

// A ship in one system chases a ship flying about in another; the two systems are ticked by two processing workers
// and the deep space between them by the galaxy's tick, as in a game.
class CrossSystemChase : public MoverTest {};

TEST_F(CrossSystemChase, APursuerReachesATargetThatAnotherWorkerTicks)
{
    galaxy->kill(true);
    galaxy = nullptr;
    universeState.galaxyTearingDown.store(false); // the fixture's galaxy is gone: links are handed back again as in a game
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {2600, 0, 0}}, 1200.f);
    g.finishSetup(false);
    solarSystem* home = g.getSystem(0);
    solarSystem* away = g.getSystem(1);
    Body* pursuer = addShip({-300, 0, 0}, 40, 2, home);
    Body* quarry = addShip({0, 0, 300}, 15, 2, away);
    for (Body* ship : {pursuer, quarry})
        ship->publishMotion(); // as the object maker does: its copy is there before its first tick
    // The quarry flies across its system: its position changes on every tick of its worker.
    quarry->setDestination(away->getPosition() + irr::core::vector3df(0, 0, -600)); // destinations are absolute
    moverOf(pursuer).setTarget(quarry);
    ASSERT_EQ(pursuer->getParent(), home);

    startSystemProcessing(g, 2);
    ASSERT_EQ(g.getWorkers().size(), 2u) << "one worker per system";
    GalaxyClock clock(g);
    // Game time runs on until the pursuer, reading the quarry only as the quarry's worker published it, is beside it
    // in the quarry's system. This thread reads the two published copies too: no lock, no field another thread writes.
    const bool reached = waitUntil([&] {
        const bool sameSystem = pursuer->getParent() == away && quarry->getParent() == away;
        const float gap =
            pursuer->getShownMotion().getPosition().getDistanceFrom(quarry->getShownMotion().getPosition());
        return sameSystem && gap < 30;
    });
    clock.stop();
    waitUntilIdle(g);
    pauseSystemProcessing(g);
    EXPECT_TRUE(reached) << "the pursuer flew from its system into the quarry's and came alongside; it is at "
                         << pursuer->getPosition().X << ", " << pursuer->getPosition().Z << " in "
                         << (pursuer->getParent() == away ? "its" : "another") << " system, the quarry at "
                         << quarry->getPosition().X << ", " << quarry->getPosition().Z;
    resumeSystemProcessing(g);
    galaxy->kill(true); // before the fixture takes the network link away: the workers end with the galaxy
    galaxy = nullptr;
}

} // namespace
