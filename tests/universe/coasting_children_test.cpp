// A system steps its coasting children in its own walk: they end where their own ticks would have taken them, and
// what comes near them on the way is still found and pushed away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/random.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/ticking_system.h"
#include "tests/universe/universe_fixture.h"
#include "universe/mobile_mover.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// An object whose tick is the base tick and nothing more, though a class of its own: the system never steps it in
// its walk (it could not know that the tick does nothing else), so it takes every tick itself.
class OwnTicker : public generic_object {
public:
    using generic_object::generic_object;
    void tick(float dt) override { generic_object::tick(dt); }
};

class CoastingChildren : public UniverseTest {
protected:
    // A drifter (a free-flight mover without thrust), of the plain object class unless `ownTick`.
    generic_object* addDrifter(solarSystem* system, const vector3df& at, const vector3df& velocity, float radius,
                               bool ownTick = false)
    {
        auto mover = std::make_unique<MobileMover>();
        generic_object* object = ownTick ? new OwnTicker(std::move(mover), nullptr, nullptr, 0)
                                         : new generic_object(std::move(mover), nullptr, nullptr, 0);
        object->radius = radius;
        object->setParent(system);
        object->position = at;
        object->velocity = velocity;
        object->publishMotion();
        return object;
    }

    void tickSystem(solarSystem* system, float dt = 0.05f)
    {
        setGameTime(currentGameTime() + dt);
        system->tick(dt);
    }
};

// The same crowd, flown once by the system's walk and once by the objects' own ticks: every object ends where it
// would have, bit for bit, the drifters that stop, leave the system or come near others without touching them too.
TEST_F(CoastingChildren, CoastingStepsEndWhereTheObjectsOwnTicksWould)
{
    struct Flight {
        vector3df at, velocity;
        float radius;
    };
    std::vector<Flight> flights = {
        {{0, 0, 0}, {0.5f, 0, 0}, 2},        // stops after half a second
        {{30, 5, 0}, {0, 0, 3}, 2},          // stops within the run
        {{440, 0, 0}, {40, 0, 0}, 2},        // leaves the system's reach
        {{-50, 0, -50}, {6, 0, 8}, 1},       // flies by the next one without touching it
        {{-50, 0, -30}, {6, 0, 8}, 1},
        {{-300, 0, -200}, {0, 0, -30}, 16.5f}, // too wide for the table's cells
    };
    for (int i = 0; i < 60; ++i) // a crowd that fills the table, each far from the others, coasting all along
        flights.push_back({{float(i % 10) * 40 - 200, 0, float(i / 10) * 40 + 60}, {float(i % 7) - 3, 0, 7}, 1});

    struct Result {
        std::vector<vector3df> position, velocity;
        size_t coasted = 0;
    };
    const auto fly = [&](bool ownTicks) {
        threadRandom().seed(0);
        objGalaxy& g = makeGalaxy({{0, 0, 0}}, 460.f);
        solarSystem* system = g.getSystem(0);
        std::vector<generic_object*> objects;
        for (const Flight& f : flights) {
            objects.push_back(addDrifter(system, f.at, f.velocity, f.radius, ownTicks));
            objects.back()->addRef();
        }
        Result r;
        for (int t = 0; t < 120; ++t) {
            tickSystem(system);
            r.coasted += system->lastCoastedCount();
        }
        for (generic_object* object : objects) {
            r.position.push_back(object->getPosition());
            r.velocity.push_back(object->velocity);
            releaseObject(object);
        }
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
        setGameTime(0);
        return r;
    };
    const Result walked = fly(false);
    const Result own = fly(true);
    EXPECT_EQ(own.coasted, 0u) << "a class with a tick of its own takes every tick itself";
    EXPECT_GT(walked.coasted, flights.size() * 60) << "most ticks of the drifters were steps of the walk";
    for (size_t i = 0; i < flights.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(walked.position[i], own.position[i]);
        EXPECT_EQ(walked.velocity[i], own.velocity[i]);
    }
}

// A coasting object, stepped by the system's walk, meets another object: whatever brought them together, the
// overlap is found at once and the coasting object is pushed away. The other object has no mover in most cases (it
// searches for nothing itself): only the coasting object's own collision avoidance can find the overlap.
TEST_F(CoastingChildren, WhatComesNearACoastingObjectIsFoundAtOnce)
{
    struct Case {
        const char* name;
        vector3df otherAt, otherVelocity; // the other object; a velocity: a drifter, else it has no mover
        // Done once the object coasts, to it and the other.
        void (*change)(generic_object& coaster, generic_object& other);
        // Done before every tick after that.
        void (*eachTick)(generic_object& other);
    };
    const auto nothing = [](generic_object&, generic_object&) {};
    const auto still = [](generic_object&) {};
    const Case cases[] = {
        {"a still object lies ahead on its course", {12, 0, 0}, {}, nothing, still},
        {"a script moves an object across its course", {8, 0, 30}, {}, nothing,
         [](generic_object& o) { o.position.Z -= 0.5f; }},
        {"another drifter flies into its course", {40, 0, 0}, {-10, 0, 0}, nothing, still},
        {"a script turns its course toward a still object", {0, 0, 20}, {},
         [](generic_object& c, generic_object&) { c.velocity.set(0, 0, 9); }, still},
        {"a script moves it onto a still object", {0, 0, 300}, {},
         [](generic_object& c, generic_object& o) { c.position = o.position + vector3df(3, 0, 0); }, still},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objGalaxy& g = makeGalaxy({{0, 0, 0}}, 5000.f);
        solarSystem* system = g.getSystem(0);
        generic_object* coaster = addDrifter(system, {0, 0, 0}, {5, 0, 0}, 5);
        generic_object* other = nullptr;
        if (c.otherVelocity == vector3df()) {
            other = new generic_object(nullptr, nullptr, nullptr, 0);
            other->radius = 5;
            other->setParent(system);
            other->position = c.otherAt;
        } else {
            other = addDrifter(system, c.otherAt, c.otherVelocity, 5);
        }
        // Lookers-on far away, which the table holds too, coasting all along: the system's walk goes on.
        for (int i = 0; i < 40; ++i)
            addDrifter(system, {float(i % 8) * 50 - 200, 0, float(i / 8) * 50 - 600}, {0, 0, 6}, 2);
        for (int t = 0; t < 3; ++t)
            tickSystem(system);
        ASSERT_TRUE(coaster->getMover()->coastsInSystemLoop());
        ASSERT_GT(system->lastCoastedCount(), 0u) << "the system steps the coast in its walk";
        c.change(*coaster, *other);

        // The push changes the coaster's velocity from what its drift alone would make of it.
        int overlapAt = -1, pushedAt = -1;
        for (int t = 0; t < 400 && pushedAt < 0; ++t) {
            const vector3df before = coaster->velocity;
            c.eachTick(*other);
            tickSystem(system);
            // Overlapping, as collision avoidance counts it: nearer than the root of the sum of the squared radii.
            const float reachSQ = coaster->radius * coaster->radius + other->radius * other->radius;
            if (overlapAt < 0 && coaster->position.getDistanceFromSQ(other->position) < reachSQ)
                overlapAt = t;
            const float driftOnly = std::max(before.getLength() - 0.05f, 0.f);
            if (std::abs(coaster->velocity.getLength() - driftOnly) > 1e-3f ||
                coaster->velocity.dotProduct(before) < 0)
                pushedAt = t;
        }
        ASSERT_GE(overlapAt, 0) << "they met";
        EXPECT_GE(pushedAt, 0) << "and the coasting object was pushed away";
        EXPECT_LE(pushedAt, overlapAt + 2) << "at once";
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// The walk goes over the children unheld, so it never lets another thread in: a thread that waits for the lock
// ends it after the child being stepped (the lock is then offered to it, as after any one object of a tick; whether
// it wakes in time to take it is the lock's matter). The children not reached yet take their full ticks: every child
// is ticked once.
TEST_F(CoastingChildren, AThreadWaitingForTheLockEndsTheWalk)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}}, 5000.f);
    solarSystem* system = g.getSystem(0);
    std::vector<generic_object*> drifters;
    for (int i = 0; i < 30; ++i)
        drifters.push_back(addDrifter(system, {float(i) * 40, 0, 0}, {0, 0, 6}, 2));
    double next = 0; // the clock of the tick the thread waits through
    qvtest::TestThread waiter;
    {
        TickingSystem ticking(*system); // this thread ticks the system under its lock, as a processing thread does
        for (int t = 0; t < 3; ++t)
            tickSystem(system);
        ASSERT_EQ(system->lastCoastedCount(), drifters.size()) << "all of them coast";
        next = currentGameTime() + 0.05f; // as tickSystem moves it on
        waiter = qvtest::TestThread([&] {
            initThreadData();
            lockSystem(system, false);
            unlockSystem(system);
            freeThreadData();
        });
        ASSERT_TRUE(waitUntil([&] { return system->lockWaiters.load() > 0; })) << "the thread waits for the lock";
        tickSystem(system);
        EXPECT_LE(system->lastCoastedCount(), 1u) << "the walk ended at the first child";
    }
    waiter.join();
    for (const generic_object* d : drifters)
        EXPECT_EQ(d->time, next) << "every child ticked";
}

} // namespace
} // namespace qvtest
