// Shared helpers of the universe tests: a counting object, a trivial free-flight mover, a small galaxy.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/object_registry.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"

namespace qvtest {

// Counts its ticks and the game time they covered; optionally runs a hook inside its tick.
class CountingObject : public generic_object {
public:
    explicit CountingObject(std::unique_ptr<MoveHandler> moveHandler = nullptr)
        : generic_object(std::move(moveHandler), nullptr, nullptr, 0)
    {
        ++alive;
    }
    ~CountingObject() override { --alive; }

    void tick(float dt) override
    {
        ticks.fetch_add(1, std::memory_order_relaxed);
        tickedTime = tickedTime + dt;
        if (onTick)
            onTick(*this, dt);
        generic_object::tick(dt);
    }

    std::atomic<int> ticks{0};
    double tickedTime = 0;
    std::function<void(CountingObject&, float)> onTick;
    static inline std::atomic<int> alive{0};
};

// Flies straight on at its velocity: enough to move objects between systems until the real movers exist.
class DriftMover : public MoveHandler {
public:
    explicit DriftMover(bool canBeMoved = true) : movable(canBeMoved) {}
    int getKind() const override { return freeFlightKind; }
    void tick(float dt, generic_object& object) override { object.position += object.velocity * dt; }
    bool canMove() const override { return movable; }
    void save(SaveFileWriter&) const override {}

private:
    bool movable;
};

// Waits (with the tests' deadline) until no processing worker has a pass due at the current game time.
inline void waitUntilIdle(objGalaxy& g)
{
    const double now = currentGameTime();
    for (auto& worker : g.getWorkers())
        ASSERT_TRUE(waitUntil([&] { return now - worker->lastPassTime.load() < double(0.05f); }))
            << "a worker never made its pass";
}

// Every test starts with an empty registry and no teardown flag, and must leave the registry empty again.
class UniverseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerThreadRandom();
        // Each test draws what it would draw alone in its own process, whatever the tests before it drew.
        setGlobalRandomSeed(0);
        threadRandom().seed(0);
        universeState.galaxyTearingDown.store(false);
        appState.galaxyLive.store(false);
        setGameTime(0);
        ASSERT_EQ(registeredObjectCount(), 0u);
    }
    void TearDown() override
    {
        if (galaxy) {
            galaxy->kill(true);
            galaxy = nullptr;
        }
        universeState.galaxyTearingDown.store(false);
        EXPECT_EQ(registeredObjectCount(), 0u) << "an object outlived its test";
        clearObjectRegistry();
    }

    // A galaxy with systems at the given positions, each a child of the galaxy.
    objGalaxy& makeGalaxy(const std::vector<irr::core::vector3df>& systemPositions, float systemRadius = 80.f)
    {
        galaxy = new objGalaxy();
        for (const auto& at : systemPositions) {
            auto* system = new solarSystem();
            system->radius = systemRadius;
            system->position = at;
            system->setParent(galaxy); // the world reference stays until its kill
        }
        return *galaxy;
    }

    // Makes an object inside `parent` at `at`; the returned pointer is kept alive by the world reference.
    CountingObject* addObject(generic_object* parent, const irr::core::vector3df& at,
                              std::unique_ptr<MoveHandler> mover = nullptr)
    {
        auto* object = new CountingObject(std::move(mover));
        object->position = at;
        if (parent)
            object->setParent(parent);
        return object;
    }

    objGalaxy* galaxy = nullptr; // one world reference, dropped by its kill
};

} // namespace qvtest
