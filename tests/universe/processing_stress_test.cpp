// Thousands of ships flying between systems and deep space on several threads at once, while other threads lock,
// destroy and push ships about: nothing may be lost, nothing freed while in use, nothing leaked. Built to run under
// the address sanitizer too (QV_SANITIZE).
#include <chrono>
#include <thread>

#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/tree_checks.h"
#include "tests/universe/universe_fixture.h"

using namespace qvtest;
using namespace std::chrono_literals;

namespace {

constexpr int gridSide = 5;         // 25 systems
constexpr float spacing = 3000.f;   // more than a cell apart
constexpr float extent = gridSide * spacing;
constexpr int shipCount = 3000;

class ProcessingStress : public UniverseTest {
protected:
    objGalaxy& buildGalaxy()
    {
        std::vector<irr::core::vector3df> places;
        for (int i = 0; i < gridSide * gridSide; ++i)
            places.push_back({float(i % gridSide) * spacing, 0, float(i / gridSide) * spacing});
        objGalaxy& g = makeGalaxy(places, 400.f);
        g.finishSetup(false);
        for (int i = 0; i < shipCount; ++i) {
            // A third start inside systems, the rest between them.
            generic_object* parent = i % 3 == 0 ? g.getSystem(unsigned(i) % g.getSystemCount()) : &g;
            const irr::core::vector3df at = i % 3 == 0
                                                ? irr::core::vector3df(randomf(-300.f, 300.f), 0, 0)
                                                : irr::core::vector3df(randomf(0.f, extent), 0, randomf(0.f, extent));
            CountingObject* ship = addObject(parent, at, std::make_unique<DriftMover>());
            ship->velocity.set(randomf(-900.f, 900.f), 0, randomf(-900.f, 900.f));
            ship->onTick = [this, last = parent](CountingObject& self, float) mutable {
                bounceInside(self);
                if (self.getParent() != last)
                    moves.fetch_add(1, std::memory_order_relaxed);
                last = self.getParent();
            };
            ships.push_back(ship);
        }
        return g;
    }

    // Keeps the ship within the galaxy: it turns back at the edges, so it keeps crossing systems.
    static void bounceInside(CountingObject& ship)
    {
        const irr::core::vector3df at = ship.getPosition();
        if ((at.X < -spacing && ship.velocity.X < 0) || (at.X > extent && ship.velocity.X > 0))
            ship.velocity.X = -ship.velocity.X;
        if ((at.Z < -spacing && ship.velocity.Z < 0) || (at.Z > extent && ship.velocity.Z > 0))
            ship.velocity.Z = -ship.velocity.Z;
    }

    // Another thread's work on the ships: each under the ship's own lock, as scripts and the network do it.
    void meddle(std::atomic<bool>& stop, std::atomic<int>& destroyed)
    {
        initThreadData();
        for (unsigned i = 0; !stop.load(); ++i) {
            CountingObject* ship = ships[(i * 7919u) % ships.size()];
            ship->lock();
            if (i % 97 == 0 && ship->isValid() && !ship->getFlag(objQueueDestroy)) {
                ship->queueDestroy(i % 2 == 0);
                destroyed.fetch_add(1);
            } else if (i % 13 == 0) {
                ship->setFlag(objForceReparent, true);
            } else if (ship->getParent()) {
                // A destroyed ship lies outside every system: it has no lock, and the other meddler may hold it too.
                ship->velocity *= -1.f;
            }
            ship->unlock();
            if (i % 64 == 0)
                std::this_thread::sleep_for(100us);
        }
        freeThreadData();
    }

    std::vector<CountingObject*> ships;
    std::atomic<int> moves{0}; // ticks that found their ship under another parent than its last tick did
};

TEST_F(ProcessingStress, ShipsMovingBetweenSystemsAndDeepSpaceOnManyThreadsAreNeitherLostNorLeaked)
{
    objGalaxy& g = buildGalaxy();
    for (CountingObject* ship : ships)
        ship->addRef(); // destroyed ships stay readable until the end
    startSystemProcessing(g, 4);
    std::atomic<bool> stop{false};
    std::atomic<int> destroyed{0};
    qvtest::TestThread meddlers[2] = {qvtest::TestThread([&] { meddle(stop, destroyed); }),
                               qvtest::TestThread([&] { meddle(stop, destroyed); })};
    // The galaxy worker's frames: deep space every frame, the systems from the workers as game time passes.
    qvtest::TestThread galaxyWorker([&] {
        initThreadData();
        for (int frame = 1; frame <= 150; ++frame) {
            setGameTime(frame * 0.06);
            g.tick(1.f);
            std::this_thread::sleep_for(2ms);
        }
        freeThreadData();
    });
    galaxyWorker.join();
    stop = true;
    for (qvtest::TestThread& meddler : meddlers)
        meddler.join();
    setGameTime(150 * 0.06 + 0.1); // the queued destructions happen at the ships' next ticks
    g.tick(1.f);
    for (auto& worker : g.getWorkers())
        ASSERT_TRUE(waitUntil([&] { return currentGameTime() - worker->lastPassTime.load() < double(0.05f); }))
            << "a worker never made its last pass";
    pauseSystemProcessing(g);

    int alive = 0, inSystems = 0, inDeepSpace = 0, ticked = 0;
    for (CountingObject* ship : ships) {
        if (!ship->isValid())
            continue;
        ++alive;
        const bool deep = ship->getParent() == &g;
        inDeepSpace += deep;
        inSystems += !deep && ship->getParent() && ship->getParent()->getParent() == &g;
        ticked += ship->ticks.load() > 0;
    }
    EXPECT_EQ(alive + destroyed.load(), shipCount) << "every ship is alive or was destroyed on purpose";
    EXPECT_EQ(inSystems + inDeepSpace, alive) << "every living ship is in a system or in deep space";
    EXPECT_EQ(ticked, alive) << "every ship was ticked";
    EXPECT_GT(moves.load(), shipCount) << "ships went in and out of systems";
    EXPECT_GT(inSystems, 0);
    EXPECT_GT(inDeepSpace, 0);
    EXPECT_EQ(registeredObjectCount(), unsigned(alive + 1 + gridSide * gridSide)) << "ships, systems and galaxy";
    expectConsistentTree(g);
    resumeSystemProcessing(g);

    killGalaxyThenRelease(galaxy, ships);
}

} // namespace
