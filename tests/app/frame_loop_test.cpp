// The frame loop's pacing and clocks, autosave timing, and the per-frame workers' hand-over.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/ISessionUniverse.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/frame_loop.h"
#include "app/frame_workers.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "foundation/timer.h"
#include "tests/app/session_fakes.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace {

TEST(FramePacing, TheStepAndTheAccumulatorAreCappedSoAStallMakesNoHugeStep)
{
    FrameLoopState state;
    setGameTime(10);
    EXPECT_DOUBLE_EQ(advanceFrameClocks(state, 3.0, 1.0, 75, false), 0.5);
    EXPECT_FLOAT_EQ(state.accumulator, 0.5f);
    EXPECT_DOUBLE_EQ(currentGameTime(), 10.5);
    // What the cap cut off is what the game fell behind its speed by.
    EXPECT_DOUBLE_EQ(state.cappedGameTime, 2.5);
    EXPECT_EQ(state.cappedSteps, 1u);
    // Paused: the game clock stands still, real time still gathers for frames.
    state.accumulator = 0;
    EXPECT_DOUBLE_EQ(advanceFrameClocks(state, 0.02, 0.0, 75, false), 0.0);
    EXPECT_DOUBLE_EQ(currentGameTime(), 10.5);
    EXPECT_FLOAT_EQ(state.accumulator, 0.02f);
    // Video mode: at most one frame's time per pass, for both clocks.
    state.accumulator = 0;
    EXPECT_NEAR(advanceFrameClocks(state, 1.0, 4.0, frameRateLimit(75, true), true), 1.0 / 30, 1e-6);
    EXPECT_NEAR(state.accumulator, 1.f / 30, 1e-6);
    EXPECT_NEAR(state.frameGameTime, 0.5f + 1.f / 30, 1e-6);
    // At speed 10 a step within the cap holds nothing back; one just past it holds back only the excess.
    FrameLoopState fast;
    EXPECT_DOUBLE_EQ(advanceFrameClocks(fast, 0.04, 10.0, 75, false), 0.4);
    EXPECT_DOUBLE_EQ(fast.cappedGameTime, 0.0);
    EXPECT_DOUBLE_EQ(advanceFrameClocks(fast, 0.06, 10.0, 75, false), 0.5);
    EXPECT_NEAR(fast.cappedGameTime, 0.1, 1e-9);
    EXPECT_EQ(fast.cappedSteps, 1u);
}

TEST(FramePacing, AFrameIsDueOnlyAfterItsShareOfASecondAndIdlePassesSleepPartOfTheRest)
{
    EXPECT_FALSE(frameDue(0.03f, 30));
    EXPECT_TRUE(frameDue(0.034f, 30));
    EXPECT_EQ(idleSleepMilliseconds(0.0f, 30, 0.25f), 8u);  // a quarter of 33 ms
    EXPECT_EQ(idleSleepMilliseconds(0.013f, 30, 1.0f), 20u);
    EXPECT_EQ(idleSleepMilliseconds(0.04f, 30, 1.0f), 0u);   // overdue: no sleep
    // A sleep level far above 1 (or an absurd one) never sleeps past the next frame, and a negative one not at all.
    EXPECT_EQ(idleSleepMilliseconds(0.0f, 30, 100000.f), 33u);
    EXPECT_EQ(idleSleepMilliseconds(0.013f, 30, 3.4e38f), 20u);
    EXPECT_EQ(idleSleepMilliseconds(0.0f, 30, -5.f), 0u);
}

TEST(Autosave, SavesOnlyWhenDueRunningAndAllowedForThisProcess)
{
    const AutosaveRules single{5, false, false, false};
    struct Case {
        unsigned now;
        double speed;
        AutosaveRules rules;
        bool due;
    } cases[] = {
        {1000, 1.0, single, true},
        {999, 1.0, single, false},                    // not yet
        {1000, 0.0, single, false},                   // paused
        {1000, 1.0, {0, false, false, false}, false}, // interval 0: never
        {1000, 1.0, {5, true, false, false}, false},  // a network client never saves
        {1000, 1.0, {5, false, true, false}, false},  // a server only with bServerAutosave
        {1000, 1.0, {5, false, true, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autosaveDue(c.now, 1000, c.speed, c.rules), c.due) << c.now << " " << c.speed;
    // Across the clock's wrap: a save due just after it waits for it, and one due just before it is due after it.
    EXPECT_FALSE(autosaveDue(0xFFFFFFF0u, 100, 1.0, single));
    EXPECT_TRUE(autosaveDue(100, 0xFFFFFFF0u, 1.0, single));
}

TEST(ScriptCollection, TheEnginesTakeTurnsAndAFullCycleComesEvery1800thStepWhenAsked)
{
    using K = ScriptGcKind;
    qvtest::CountingScripts scripts;
    qvtest::ScopedScripts use(scripts);
    resetScriptGcState();
    configSettings.bFullGCCyle = false;
    scriptGcStep(false);
    scriptGcStep(false);
    scriptGcStep(true);
    using C = qvtest::CountingScripts::Collection;
    const std::vector<C> expected{{true, K::destroyCycle}, {false, K::detectStep}, {true, K::detectStep},
        {false, K::destroyCycle}, {false, K::fullCycle}};
    EXPECT_EQ(scripts.collections, expected);

    configSettings.bFullGCCyle = true;
    resetScriptGcState();
    scripts.collections.clear();
    for (int i = 0; i < 1800; ++i)
        scriptGcStep(false);
    EXPECT_EQ(scripts.collections.size(), 1799u * 2 + 1);
    EXPECT_EQ(scripts.collections.back(), (C{true, K::fullCycle})); // the 1800th step, the server's turn
    configSettings.bFullGCCyle = false;
}

// Each released step runs exactly once per frame, and a wait returns only after it, with threads or inline.
TEST(FrameWorkers, EveryReleasedStepRunsOncePerFrame)
{
    qvtest::CountingScripts scripts;
    qvtest::ScopedScripts use(scripts);
    for (bool inlineSteps : {false, true}) {
        SCOPED_TRACE(inlineSteps ? "inline steps" : "worker threads");
        scripts.moduleTicks = 0;
        scripts.guiTicks = 0;
        FrameWorkers workers;
        workers.create(true);
        for (int frame = 1; frame <= 50; ++frame) {
            workers.releaseBackground(inlineSteps);
            workers.releaseModules(inlineSteps, 0.02f);
            workers.releaseGui(inlineSteps, 0.02f);
            workers.waitForGui();
            ASSERT_EQ(scripts.guiTicks.load(), frame);
            workers.waitForModules();
            ASSERT_EQ(scripts.moduleTicks.load(), frame);
        }
        workers.stop();
        EXPECT_EQ(scripts.guiTicks.load(), 50);
        EXPECT_EQ(scripts.moduleTicks.load(), 50);
    }
}

// A universe whose galaxy tick can be held inside, to see what the frame sees meanwhile.
class HeldGalaxy : public ISessionUniverse {
public:
    void beginSession() override { }
    void resetObjectIds() override { }
    bool runMapScript(const std::string&) override { return true; }
    void finishGalaxySetup(bool) override { }
    bool hasGalaxy() const override { return true; }
    float galaxySize() const override { return 0; }
    unsigned startSystemProcessing(int) override { return 0; }
    void pauseSystemProcessing() override { }
    void resumeSystemProcessing() override { }
    void tickGalaxy(float) override
    {
        EXPECT_TRUE(qvtest::waitUntil([this] { return !hold.load(); })) << "the held galaxy step was never let go";
        ++ticks;
    }
    void destroyGalaxy() override { }
    void reportLeakedObjects() override { }
    void clearObjects() override { }

    std::atomic<bool> hold{false};
    std::atomic<int> ticks{0};
};

// A hosting server has one galaxy step in flight at most and never waits for it: the galaxy is not done while the
// released step has yet to run, a frame meanwhile releases no second step, and the first frame after the step has
// ended releases the next one.
TEST(FrameWorkers, AHostingFrameNeverWaitsForTheGalaxyNorReleasesASecondStep)
{
    qvtest::CountingScripts scripts;
    qvtest::ScopedScripts use(scripts);
    HeldGalaxy universe;
    ISessionUniverse* saved = sessionUniverse.get();
    sessionUniverse.install(&universe);
    FrameWorkers workers;
    workers.create(true);
    EXPECT_EQ(universe.ticks.load(), 1) << "the galaxy update made on this thread";
    universe.hold = true;
    EXPECT_TRUE(workers.releaseBackgroundHosting(false));
    EXPECT_FALSE(workers.galaxyDone()) << "the step just released has not run";

    // Frames while the step is held inside: each goes on at once (a wait would hang here) and releases nothing.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(workers.releaseBackgroundHosting(false)) << "a second step was released while one runs";
    universe.hold = false;
    EXPECT_TRUE(qvtest::waitUntil([&] { return workers.galaxyDone(); }));
    EXPECT_EQ(universe.ticks.load(), 2) << "the frames meanwhile queued no step";

    EXPECT_TRUE(workers.releaseBackgroundHosting(false)) << "the step after it is released by the next frame";
    EXPECT_TRUE(qvtest::waitUntil([&] { return workers.galaxyDone() && universe.ticks.load() == 3; }))
        << "the next step never ran";
    EXPECT_TRUE(workers.releaseBackgroundHosting(true)) << "single-threaded: the step runs inline";
    EXPECT_EQ(universe.ticks.load(), 4);
    workers.stop();
    sessionUniverse.install(saved);
}

// A clock that moves a fixed step on each read, whatever the machine's speed, and ends the session after a number of
// reads: the loop's pacing is then exact.
class SteppedTimer : public HiresTimer {
public:
    SteppedTimer(double stepSeconds, unsigned readCount) : step(stepSeconds), reads(readCount) { }
    void tick() override
    {
        now += step;
        if (++done == reads)
            appState.sessionActive = false; // the pass under way still finishes
    }
    float getDelta() const override { return float(step); }
    double getDeltaDouble() const override { return step; }
    float getLast() const override { return float(now); }
    float getCurrent() const override { return float(now); }

private:
    const double step;
    const unsigned reads;
    unsigned done = 0;
    double now = 0;
};

// The real loop on the null device at 30 frames per second, over 200 passes 10 ms apart: the first pass draws (the
// loop starts with time gathered), then every fourth one, once 40 ms (at least a thirtieth of a second) have
// gathered; the passes between sleep.
TEST(FrameLoop, At30FramesPerSecondAFrameIsDrawnOnceAThirtiethOfASecondHasGathered)
{
    appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(appState.engineDevice, nullptr);
    qvtest::CountingScripts scripts;
    qvtest::ScopedScripts use(scripts);
    const ConfigSettings saved = configSettings;
    configSettings.fMaxFPS = 30;
    configSettings.fSleepLevel = 0; // idle passes are counted, not slept: the stepped clock does not wait
    foundationState.singleThreaded = false;
    FrameWorkers workers;
    workers.create(true);
    FrameLoopState state;
    state.workers = &workers;
    state.timer = std::make_unique<SteppedTimer>(0.01, 200);
    appState.sessionActive = true;
    runFrameLoop(state);
    workers.stop();
    EXPECT_EQ(state.frameCount, 50u);
    EXPECT_EQ(state.idleSleeps, 150u);
    EXPECT_EQ(scripts.guiTicks.load(), int(state.frameCount));
    EXPECT_TRUE(appState.gameStarted.load()); // from the second frame on
    EXPECT_FALSE(appState.sessionActive.load());
    configSettings = saved;
    appState.engineDevice->drop();
    appState.engineDevice = nullptr;
}

}
