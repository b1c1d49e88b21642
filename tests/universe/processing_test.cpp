// The processing threads: sharing out systems, the tick rate against game time, pause and resume under load, crash
// recovery, the lock hand-over to an urgent thread, and teardown from a pause.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "foundation/log.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/universe_fixture.h"
#include "universe/universe_state.h"

using namespace qvtest;
using namespace std::chrono_literals;

namespace {

class Processing : public UniverseTest {
protected:
    // A galaxy of `systems` systems with `perSystem` counting objects each.
    objGalaxy& populate(int systems, int perSystem)
    {
        std::vector<irr::core::vector3df> positions;
        for (int i = 0; i < systems; ++i)
            positions.push_back({float(i) * 1000.f, 0, 0});
        objGalaxy& g = makeGalaxy(positions);
        for (int s = 0; s < systems; ++s)
            for (int k = 0; k < perSystem; ++k)
                objects.push_back(addObject(g.getSystem(unsigned(s)), {float(k), 0, 0}));
        return g;
    }

    // One galaxy tick of 0.1 s on a thread of its own, as the galaxy worker makes it.
    static qvtest::TestThread tickGalaxyOnAThread(objGalaxy& g)
    {
        return qvtest::TestThread([&g] {
            initThreadData();
            g.tick(0.1f);
            freeThreadData();
        });
    }

    std::vector<CountingObject*> objects;
};

TEST_F(Processing, SystemsAreSharedOutWithTheRemainderToTheLastWorker)
{
    struct Case {
        int systems, threads;
        std::vector<size_t> shares;
    };
    const Case cases[] = {{10, 4, {2, 2, 2, 4}}, {3, 4, {1, 1, 1}}, {0, 4, {}}};
    for (const Case& c : cases) {
        objGalaxy& g = populate(c.systems, 0);
        startSystemProcessing(g, (unsigned char)c.threads);
        std::vector<size_t> shares;
        for (auto& worker : g.getWorkers())
            shares.push_back(worker->systemCount.load());
        EXPECT_EQ(shares, c.shares) << c.systems << " systems on " << c.threads << " threads";
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// The frame loop advances game time by speed x the real frame time; each pass ticks every system with the whole
// game time since the worker's last pass, at most once per 0.05 s, never catching up in several passes.
TEST_F(Processing, SystemTicksFollowGameTimeAtSpeedsOneAndTen)
{
    for (double speed : {1.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        objects.clear();
        objGalaxy& g = populate(6, 3);
        startSystemProcessing(g, 3);
        const double frame = speed / 64.0; // a 64 fps frame at this speed
        double last = 0;
        int expectedTicks = 0;
        for (int i = 1; currentGameTime() < 2.0; ++i) {
            setGameTime(i * frame);
            if (currentGameTime() - last >= double(0.05f)) {
                last = currentGameTime();
                ++expectedTicks;
            }
            waitUntilIdle(g);
        }
        for (CountingObject* object : objects) {
            EXPECT_EQ(object->ticks.load(), expectedTicks) << "speed " << speed;
            EXPECT_NEAR(object->tickedTime, last, 1e-4) << "no game time lost or counted twice";
        }
        EXPECT_LE(expectedTicks, 2.0 / 0.05 + 1);
        EXPECT_GE(expectedTicks, speed == 1.0 ? 32 : 12) << "a tick whenever one is due";
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
        setGameTime(0);
    }
}

// Game time runs on and threads lock systems while processing is paused and resumed over and over: no tick while
// paused, and in the end every object has been ticked for exactly the game time its worker covered.
TEST_F(Processing, PauseAndResumeUnderLoadLoseAndDoubleNoTick)
{
    objGalaxy& g = populate(8, 40);
    startSystemProcessing(g, 4);
    std::atomic<bool> stop{false};
    qvtest::TestThread meddler([&] {
        initThreadData();
        for (unsigned i = 0; !stop.load(); ++i) {
            lockSystem(g.getSystem(i % 8), i % 3 == 0);
            std::this_thread::sleep_for(100us);
            unlockSystem(g.getSystem(i % 8));
        }
        freeThreadData();
    });
    double now = 0;
    for (int cycle = 0; cycle < 15; ++cycle) {
        setGameTime(now += 0.07);
        std::this_thread::sleep_for(std::chrono::milliseconds(cycle % 4 * 5));
        pauseSystemProcessing(g);
        std::vector<int> before;
        for (CountingObject* object : objects)
            before.push_back(object->ticks.load());
        setGameTime(now += 0.3);
        std::this_thread::sleep_for(20ms);
        for (size_t k = 0; k < objects.size(); ++k)
            ASSERT_EQ(objects[k]->ticks.load(), before[k]) << "ticked while paused";
        resumeSystemProcessing(g);
    }
    stop = true;
    meddler.join();
    setGameTime(now += 0.1);
    waitUntilIdle(g);
    for (size_t k = 0; k < objects.size(); ++k) {
        EXPECT_NEAR(objects[k]->tickedTime, objects[k]->getParent()->time, 1e-3) << k;
    }
    for (auto& worker : g.getWorkers())
        EXPECT_NEAR(worker->lastPassTime.load(), now, 1e-9);
}

TEST_F(Processing, AWorkerWhoseTickThrowsLogsAndCarriesOn)
{
    LogCapture log;
    objGalaxy& g = populate(2, 2);
    std::atomic<bool> thrown{false};
    objects[0]->onTick = [&](CountingObject&, float) {
        if (!thrown.exchange(true))
            throw std::runtime_error("bad script");
    };
    startSystemProcessing(g, 1);
    for (int i = 1; i <= 10; ++i) {
        setGameTime(i * 0.1);
        waitUntilIdle(g);
    }
    EXPECT_NE(log.text().find("Thread crashed with non-descript error, attempting to recover.\n"), std::string::npos);
    EXPECT_GE(objects[3]->ticks.load(), 9) << "the worker went on after the crash";
    EXPECT_TRUE(tryLockSystem(g.getSystem(0))) << "the crashed pass gave the system back";
    unlockSystem(g.getSystem(0));
}

// A thread that asks urgently gets a system's lock after the object in progress, not after the whole tick.
TEST_F(Processing, AnUrgentWaiterIsHandedTheLockInsideALongTick)
{
    objGalaxy& g = populate(1, 200);
    std::atomic<int> tickedThisPass{0};
    auto* system = g.getSystem(0);
    for (CountingObject* object : objects)
        object->onTick = [&](CountingObject&, float) {
            // The pass goes on only once the urgent request is registered, so that however the machine is
            // loaded the request is there before the second object.
            if (tickedThisPass.fetch_add(1) == 0) {
                EXPECT_TRUE(waitUntil([&] { return system->urgentWaiters.load() > 0; }))
                    << "the urgent request never came";
            }
        };
    startSystemProcessing(g, 1);
    setGameTime(0.1);
    ASSERT_TRUE(waitUntil([&] { return tickedThisPass.load() > 0; })) << "the worker never began its pass";
    lockSystem(system, true);
    const int whenHandedOver = tickedThisPass.load();
    unlockSystem(g.getSystem(0));
    EXPECT_LT(whenHandedOver, 200) << "the lock came only after the whole tick";
    waitUntilIdle(g);
    EXPECT_EQ(tickedThisPass.load(), 200);
}

// The galaxy's own tick (deep space) marks itself running before it looks at the pause: a pause that starts
// during that tick waits for it, and a tick that starts during a pause does nothing.
TEST_F(Processing, APauseWaitsForTheGalaxyTickInProgress)
{
    objGalaxy& g = populate(2, 1);
    CountingObject* drifter = addObject(&g, {500, 0, 500});
    std::atomic<bool> inTick{false}, release{false};
    drifter->onTick = [&](CountingObject&, float) {
        inTick = true;
        EXPECT_TRUE(waitUntil([&] { return release.load(); })) << "the galaxy tick was never let go";
    };
    startSystemProcessing(g, 1);
    setGameTime(0.1);
    qvtest::TestThread galaxyWorker = tickGalaxyOnAThread(g);
    ASSERT_TRUE(waitUntil([&] { return inTick.load(); })) << "the galaxy never ticked the drifter";
    std::atomic<bool> pauseReturned{false};
    qvtest::TestThread saver([&] {
        initThreadData();
        pauseSystemProcessing(g);
        pauseReturned = true;
        freeThreadData();
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(pauseReturned.load()) << "the pause did not wait for the galaxy tick";
    release = true;
    galaxyWorker.join();
    saver.join();
    setGameTime(0.2);
    g.tick(0.1f);
    EXPECT_EQ(drifter->ticks.load(), 1) << "no galaxy tick while paused";
    resumeSystemProcessing(g);
    g.tick(0.1f);
    EXPECT_EQ(drifter->ticks.load(), 2);
}

// Without workers the galaxy's tick ticks every system itself; a pause must wait for that tick just the same.
TEST_F(Processing, APauseWaitsForTheGalaxyTickWithoutWorkers)
{
    objGalaxy& g = populate(1, 1);
    std::atomic<bool> inTick{false}, pauseReturned{false}, returnedDuringTick{false};
    objects[0]->onTick = [&](CountingObject&, float) {
        inTick = true;
        for (int i = 0; i < 200 && !pauseReturned.load(); ++i)
            std::this_thread::sleep_for(1ms);
        returnedDuringTick = pauseReturned.load();
    };
    setGameTime(0.1);
    qvtest::TestThread galaxyWorker = tickGalaxyOnAThread(g);
    ASSERT_TRUE(waitUntil([&] { return inTick.load(); })) << "the galaxy never ticked the system";
    pauseSystemProcessing(g);
    pauseReturned = true;
    galaxyWorker.join();
    EXPECT_FALSE(returnedDuringTick.load()) << "the pause returned while the galaxy ticked the systems";
    setGameTime(0.2);
    g.tick(0.1f);
    EXPECT_EQ(objects[0]->ticks.load(), 1) << "no galaxy tick while paused";
    resumeSystemProcessing(g);
    g.tick(0.1f);
    EXPECT_EQ(objects[0]->ticks.load(), 2);
}

TEST_F(Processing, ASystemCreatedWhileProcessingRunsIsTickedAndFoundInTheTrees)
{
    objGalaxy& g = populate(4, 1);
    g.finishSetup(false);
    startSystemProcessing(g, 2);
    CountingObject* settler = nullptr;
    solarSystem* made = g.createSystem([&](objGalaxy& owner) {
        auto* system = new solarSystem();
        system->position.set(0, 0, 3000);
        system->setParent(&owner);
        settler = addObject(system, {});
        return system;
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g.getSystemCount(), 5u);
    for (int i = 1; i <= 4; ++i) {
        setGameTime(i * 0.1);
        waitUntilIdle(g);
    }
    EXPECT_EQ(settler->ticks.load(), 4);
    CountingObject* arriving = addObject(&g, {0, 0, 3000});
    EXPECT_TRUE(g.releaseChild(arriving)) << "the quad tree knows the new system";
    EXPECT_EQ(arriving->getParent(), made);
}

namespace heldThread {
// A signal handler that keeps the interrupted thread where it is until released: a worker held this way is slow
// to wake from its park, whatever the scheduler would do.
std::atomic<bool> entered{false}, release{false};
void hold(int)
{
    entered.store(true);
    while (!release.load())
        ;
}
}

// A worker that is slow to wake after a resume still counts as parked; a pause made then must not take that for
// an answer, or the next resume's permit merges with the unused one and the worker sleeps through it.
TEST_F(Processing, APauseRightAfterAResumeWaitsForTheWorkerToParkAgain)
{
    objGalaxy& g = populate(1, 1);
    std::atomic<pthread_t> workerThread{};
    objects[0]->onTick = [&](CountingObject&, float) { workerThread.store(pthread_self()); };
    startSystemProcessing(g, 1);
    setGameTime(0.1);
    waitUntilIdle(g);
    pauseSystemProcessing(g);

    struct sigaction held {}, old{};
    held.sa_handler = heldThread::hold;
    sigemptyset(&held.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &held, &old), 0);
    heldThread::entered = false;
    heldThread::release = false;
    ASSERT_NE(workerThread.load(), pthread_t{}) << "the worker never ticked";
    ASSERT_EQ(pthread_kill(workerThread.load(), SIGUSR2), 0);
    if (!waitUntil([] { return heldThread::entered.load(); })) {
        heldThread::release = true; // in case the signal comes after all
        FAIL() << "the worker never took the signal";
    }

    resumeSystemProcessing(g);
    std::atomic<bool> pausedAgain{false};
    qvtest::TestThread saver([&] {
        initThreadData();
        pauseSystemProcessing(g);
        pausedAgain = true;
        resumeSystemProcessing(g);
        freeThreadData();
    });
    // Bounded: a sound pause waits for the held worker, so this only gives a faulty one time to return.
    for (int i = 0; i < 100 && !pausedAgain.load(); ++i)
        std::this_thread::sleep_for(1ms);
    heldThread::release = true;
    saver.join();
    sigaction(SIGUSR2, &old, nullptr);

    setGameTime(0.3);
    const int before = objects[0]->ticks.load();
    for (int i = 0; i < 2000 && objects[0]->ticks.load() == before; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_GT(objects[0]->ticks.load(), before) << "the worker slept through the resume";
    // A worker that slept through it needs one more round before the teardown can end it.
    pauseSystemProcessing(g);
    resumeSystemProcessing(g);
}

TEST_F(Processing, TheProfiledWorkerReportsItsSection)
{
    objGalaxy& g = populate(2, 2);
    setProfiledProcessingThread(0);
    startSystemProcessing(g, 2);
    for (int i = 1; i <= 3; ++i) {
        setGameTime(i * 0.1);
        waitUntilIdle(g);
    }
    std::vector<std::string> rows;
    reportProcessingProfile([&](const std::string& name, int, double, double, double) { rows.push_back(name); });
    setProfiledProcessingThread(-1);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "System Processing"), rows.end());
}

TEST_F(Processing, TeardownFromAPauseEndsAndFreesEverything)
{
    objGalaxy& g = populate(4, 5);
    startSystemProcessing(g, 2);
    setGameTime(0.2);
    waitUntilIdle(g);
    pauseSystemProcessing(g);
    g.kill(false); // resumes the workers, stops them and destroys every child
    galaxy = nullptr;
    EXPECT_EQ(CountingObject::alive.load(), 0);
    EXPECT_FALSE(isSystemProcessingPaused());
}

} // namespace
