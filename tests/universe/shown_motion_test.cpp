// The copy of an object's motion that the drawing reads: what each kind of mover puts in it, where it is published,
// and that the main thread may read it (and the parent and owner) while a processing thread ticks the object.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/mover_fixture.h"
#include "universe/orbit_mover.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

class ShownMotionTest : public MoverTest {
protected:
    // The system's tick, as a processing thread runs it: the clock first, then every child's tick.
    void tickSystem(double& now, float dt)
    {
        now += dt;
        setGameTime(now);
        system->tick(dt);
    }
};

// Between ticks the frame extrapolates from the copy; it must show what the mover itself predicts: exactly for
// free flight, within a hair for an orbit (the copy carries the orbit's speed, not its curve).
TEST_F(ShownMotionTest, TheCopyPredictsWhatTheMoverPredicts)
{
    Body* ship = addShip({0, 0, 0}, 5);
    moverOf(ship).setDestination({400, 30, 0});
    auto orbiting = std::make_unique<OrbitMover>();
    orbiting->setOrbit(100, 2, 4, 0.1f, 0.7f, 0.3f, 0.5f, 3);
    orbiting->active = true;
    Body* comet = addBody(kindOddity, {}, std::move(orbiting));
    Body* still = addBody(kindOddity, {7, 8, 9});
    still->velocity = {100, 0, 0}; // no mover moves it: the drawing must not either
    still->rotation = {10, 20, 30};

    double now = 0;
    for (int pass = 0; pass < 20; ++pass)
        tickSystem(now, 0.05f);

    struct Case {
        const char* name;
        generic_object* object;
        ShownMotion::Turn turn;
        float positionTolerance;
    };
    const Case cases[] = {
        {"free flight", ship, ShownMotion::Turn::smooth, 1e-3f},
        {"orbit", comet, ShownMotion::Turn::spin, 5e-3f},
        {"no mover", still, ShownMotion::Turn::asStored, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownMotion& shown = c.object->getShownMotion();
        EXPECT_EQ(shown.getTurn(), c.turn);
        EXPECT_DOUBLE_EQ(shown.getTime(), c.object->time);
        EXPECT_EQ(shown.getPosition(), c.object->position) << "the copy is the tick's result";
        for (float t : {0.f, 0.02f, 0.05f}) {
            const vector3df expected =
                c.object->getMover() ? c.object->getMover()->getFuturePosition(t, *c.object) : c.object->position;
            EXPECT_LE(shown.positionAhead(t).getDistanceFrom(expected), c.positionTolerance) << "t = " << t;
        }
    }
    // The orbit's day turns the shown yaw as the mover's own prediction does.
    for (float t : {0.f, 0.5f, 2.f})
        EXPECT_NEAR(comet->getShownMotion().rotationAhead(t).Y, comet->getMover()->getRotation(t, *comet).Y, 1e-2f);
    EXPECT_EQ(still->getShownMotion().rotationAhead(5), still->rotation);
}

// The pace a fleet reads of a member that another thread ticks: its thrust over its total mass at its last
// publication, whether the mover's own tick worked that out (free flight) or not (an orbit, no acceleration
// allowed, a publication outside a tick after the mass changed).
TEST_F(ShownMotionTest, ThePublishedPaceIsTheThrustOverTheMassOfThen)
{
    // Inside the system's radius: a ship flying outside it would move to deep space at its first tick.
    Body* planet = addBody(kindPlanet, {-40, 0, 0}, nullptr, 5);
    struct Case {
        const char* name;
        float thrust;
        bool orbiting;
        float accelerationLimit;
        double massAfterTicks; // set after the ticks, then published outside a tick; 0: left as it was
        float expected;
    };
    const Case cases[] = {
        {"in flight", 10, false, 1e35f, 0, 2.5f},
        {"in flight, heavier when published outside a tick", 10, false, 1e35f, 8, 1.25f},
        {"no acceleration allowed", 10, false, 0, 0, 2.5f},
        {"orbiting", 10, true, 1e35f, 0, 2.5f},
        {"no thrust", 0, false, 1e35f, 0, 0},
    };
    double now = currentGameTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body* ship = addShip({10, 0, 0}, c.thrust);
        ship->setBaseMass(2);
        MobileMover& mover = moverOf(ship);
        mover.setAccelerationLimit(c.accelerationLimit);
        if (c.orbiting) {
            mover.setParked(true);
            mover.orbitAround(planet, *ship);
        } else {
            mover.setDestination({5000, 0, 0});
        }
        tickSystem(now, 0.05f);
        // The mass changes between ticks: the next tick publishes what it is then.
        ship->setBaseMass(4);
        tickSystem(now, 0.05f);
        ASSERT_DOUBLE_EQ(ship->getShownMotion().getTime(), now) << "the ship must have ticked";
        if (c.massAfterTicks > 0) {
            ship->setBaseMass(c.massAfterTicks);
            ship->publishMotion();
        }
        EXPECT_FLOAT_EQ(ship->getShownMotion().getPace(), c.expected);
        ship->queueDestroy(true);
        tickSystem(now, 0.05f);
    }
}

// A move to another parent converts the stored position to the new frame; the copy follows at once, so the graphics
// that follow the move never place the object by the old frame's numbers.
TEST_F(ShownMotionTest, ANewParentRepublishesInTheNewFrame)
{
    Body* ship = addShip({5, 0, 0}, 1);
    ship->publishMotion();
    ship->setParent(galaxy);
    EXPECT_EQ(ship->getShownMotion().getPosition(), ship->position);
    EXPECT_EQ(ship->getShownMotion().getPosition(), vector3df(1005, 0, 0)) << "absolute in deep space";
}

// The frame reads the copy, the parent and the owner while the galaxy ticks on its own threads. Under the thread
// sanitizer any plain access among them is a reported race; in any build the reader must only ever see whole,
// finite numbers and a parent that is one of the two the ship moves between.
TEST_F(ShownMotionTest, TheDrawingReadsWhileAProcessingThreadTicks)
{
    Body* ship = addShip({0, 0, 0}, 20);
    moverOf(ship).setDestination({300, 0, 0});
    std::atomic<bool> finished{false};
    std::atomic<int> passes{0};
    TestThread processing([&] {
        initThreadData();
        registerThreadRandom();
        double now = 0;
        for (int pass = 0; pass < 400; ++pass) {
            tickSystem(now, 0.05f);
            if (pass % 100 == 50)
                ship->setParent(galaxy);
            else if (pass % 100 == 99)
                ship->setParent(system);
            passes.store(pass + 1, std::memory_order_release);
        }
        freeThreadData();
        finished.store(true, std::memory_order_release);
    });
    const bool done = waitUntil([&] {
        const ShownMotion& shown = ship->getShownMotion();
        const vector3df p = shown.positionAhead(0.01f), r = shown.rotationAhead(0.01f);
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
        EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z));
        const generic_object* parent = ship->getParent();
        EXPECT_TRUE(parent == system || parent == galaxy);
        EXPECT_EQ(ship->getOwner(), nullptr);
        return finished.load(std::memory_order_acquire);
    });
    processing.join(); // the loop above has a deadline; the thread's 400 passes end on their own
    ASSERT_TRUE(done) << "the processing thread ended after " << passes.load() << " passes";
    EXPECT_NE(ship->position, vector3df()) << "the ship flew";
    EXPECT_EQ(ship->getShownMotion().getPosition(), ship->position) << "and its copy followed";
    EXPECT_DOUBLE_EQ(ship->getShownMotion().getTime(), ship->time);
}

// A drifting object (no thrust) follows the course its publication describes until it stops: its tick leaves that
// publication standing while nothing but the drift changed it, and publishes again at anything else.
TEST_F(ShownMotionTest, ACoastingObjectPublishesOnlyWhenItLeavesItsPublishedCourse)
{
    struct Case {
        const char* name;
        void (*change)(Body& ship, MobileMover& mover, generic_object& galaxy);
        bool publishes;
    };
    const Case cases[] = {
        {"plain coasting", [](Body&, MobileMover&, generic_object&) {}, false},
        {"pushed (its velocity changed)", [](Body& s, MobileMover&, generic_object&) { s.velocity.Y += 0.5f; }, true},
        {"moved by a script", [](Body& s, MobileMover&, generic_object&) { s.position.Z += 1; }, true},
        {"turned", [](Body& s, MobileMover&, generic_object&) { s.rotation.Y += 10; }, true},
        {"grown", [](Body& s, MobileMover&, generic_object&) { s.radius = 3; }, true},
        {"accelerated by a script", [](Body& s, MobileMover&, generic_object&) { s.acceleration.Y = 1; }, true},
        {"thrust back", [](Body&, MobileMover& m, generic_object&) { m.setThrust(5); }, true},
        {"a new parent and back", // each move publishes outside a tick; the next tick publishes again
         [](Body& s, MobileMover&, generic_object& g) {
             generic_object* home = s.getParent();
             s.setParent(&g);
             s.setParent(home);
         },
         true},
        {"stopping within the tick", [](Body& s, MobileMover&, generic_object&) { s.velocity.set(0.01f, 0, 0); }, true},
    };
    double now = currentGameTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body* ship = addShip({-20, 0, 0}, 0);
        MobileMover& mover = moverOf(ship);
        mover.setDestination({5000, 0, 0});
        ship->velocity.set(6, 0, 8); // 10 units a second, losing one a second
        ship->publishMotion();
        tickSystem(now, 0.05f); // publishes the course
        ASSERT_TRUE(ship->getShownMotion().isCoasting());
        ASSERT_DOUBLE_EQ(ship->getShownMotion().getTime(), now);
        const double coastFrom = now;
        tickSystem(now, 0.05f); // coasts on it
        ASSERT_DOUBLE_EQ(ship->getShownMotion().getTime(), coastFrom) << "a plain coast publishes nothing";
        c.change(*ship, mover, *galaxy);
        tickSystem(now, 0.05f);
        const ShownMotion& shown = ship->getShownMotion();
        EXPECT_EQ(shown.getTime() == now, c.publishes);
        if (c.publishes) {
            EXPECT_EQ(shown.getPosition(), ship->position) << "the tick's result";
            EXPECT_EQ(shown.getVelocity(), ship->velocity);
            EXPECT_EQ(shown.getRotation(), ship->rotation);
            EXPECT_EQ(shown.getRadius(), ship->radius);
        }
        // Published or standing, what a reader takes for now is where the object is.
        EXPECT_LE(shown.positionAt(now).getDistanceFrom(ship->position), 1e-4f);
        EXPECT_LE(shown.velocityAt(now).getDistanceFrom(ship->velocity), 1e-4f);
        ship->queueDestroy(true);
        tickSystem(now, 0.05f);
    }
}

// The drawing and another system's tick read a coasting object where it is at their clock, from a publication that
// may stand for many ticks: through its stop and while it stands there, tick after tick, on the processing thread
// that ticks it (built to run under the thread sanitizer too).
TEST_F(ShownMotionTest, ACoastingObjectIsReadWhereItIsFromAnotherThread)
{
    Body* ship = addShip({-30, 0, 0}, 0, 4);
    moverOf(ship).setDestination({5000, 0, 0});
    ship->velocity.set(4, 0, 3); // stops after five seconds, 12.5 units on
    ship->publishMotion();
    constexpr int passes = 140;
    std::atomic<int> ticked{0}, read{0};
    TestThread processing([&] {
        initThreadData();
        registerThreadRandom();
        double now = currentGameTime();
        for (int pass = 1; pass <= passes; ++pass) {
            if (!waitUntil([&] { return read.load(std::memory_order_acquire) == pass - 1; }))
                break;
            tickSystem(now, 0.05f);
            ticked.store(pass, std::memory_order_release);
        }
        freeThreadData();
    });
    SystemLockable* const home = threadData().homeSystem;
    threadData().homeSystem = galaxy; // a worker ticking deep space: it reads the copy
    int published = 0;
    irr::core::vector3df lastShown;
    double lastTime = -1;
    for (int pass = 1; pass <= passes; ++pass) {
        ASSERT_TRUE(waitUntil([&] { return ticked.load(std::memory_order_acquire) == pass; })) << "pass " << pass;
        // The processing thread waits for this pass's reading: its fields hold still meanwhile.
        const generic_object::SeenMotion seen = ship->seenMotion();
        ASSERT_LE(seen.position.getDistanceFrom(ship->getPosition()), 1e-3f) << "pass " << pass;
        ASSERT_LE(seen.velocity.getDistanceFrom(ship->velocity), 1e-4f) << "pass " << pass;
        ASSERT_LE(ship->seenPosition().getDistanceFrom(ship->getPosition()), 1e-3f);
        ASSERT_LE(ship->shownPosition().getDistanceFrom(ship->getPosition()), 1e-3f) << "the drawing's reading";
        const ShownMotion& shown = ship->getShownMotion();
        ASSERT_LE(shown.positionAhead(float(currentGameTime() - shown.getTime()))
                      .getDistanceFrom(ship->position), 1e-3f);
        if ((shown.getTime() != lastTime || shown.getPosition() != lastShown) && ship->velocity.getLengthSQ() > 0)
            ++published; // a standing object publishes at every tick
        lastTime = shown.getTime();
        lastShown = shown.getPosition();
        read.store(pass, std::memory_order_release);
    }
    threadData().homeSystem = home;
    processing.join();
    EXPECT_EQ(ship->velocity, irr::core::vector3df()) << "it stopped";
    EXPECT_LT(published, 5) << "it coasted to its stop on few publications";
}

} // namespace
} // namespace qvtest
