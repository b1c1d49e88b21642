// The per-frame workers: their thread bodies, the frame hand-over and the stop.
#include "app/frame_workers.h"

#include <irrlicht/irrlicht.h>

#include <string>

#include "app/ISessionGuiScripts.h"
#include "app/ISessionScripts.h"
#include "app/ISessionUniverse.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/internal/main_loop_profile.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"

namespace {

constexpr int fullCycleEvery = 1800;

// Main-thread or collection-worker state: only one of them runs collection steps in a session.
struct ScriptGcState {
    bool alternate = false;
    int countdown = fullCycleEvery;
};
ScriptGcState gcState;

using StepFunction = void (*)(WorkerBlock& block);

// The frame may be asleep in waitForDone: the notify costs nothing when nobody waits on the flag.
void markDone(WorkerBlock& block)
{
    block.done.store(true, std::memory_order_release);
    block.done.notify_all();
}

void galaxyStep(WorkerBlock&)
{
    MainLoopSection section(foundationState.mainLoopSections.galaxyUpdate);
    sessionUniverse->tickGalaxy(1.0f);
}

void gcStep(WorkerBlock&) { scriptGcStep(false); }
void moduleStep(WorkerBlock& block) { sessionScripts->tickServerModules(block.frameTime.load(std::memory_order_relaxed)); }
void guiStep(WorkerBlock& block) { updateGuiFrame(block.frameTime.load(std::memory_order_relaxed)); }

// Every worker's loop. The thread starts parked; each resume runs one step, after which the worker sets `done` and
// parks itself again. A resume that asks it to stop ends the loop.
void workerLoop(WorkerBlock& block, StepFunction step)
{
    initThreadData();
    ThreadHandle self;
    currentThreadHandle(self);
    while (!block.stop.load(std::memory_order_acquire)) {
        block.done.store(false, std::memory_order_relaxed);
        step(block);
        markDone(block);
        self.suspend();
    }
    markDone(block);
    freeThreadData();
}

void startWorker(WorkerBlock& block, StepFunction step, ThreadHandle& slot)
{
    startThread([&block, step] { workerLoop(block, step); }, slot, false);
}

// Asleep on the flag (after the library's short spin), not yielding in a loop: a GUI step that outlasts the
// drawing would otherwise cost the main thread's processor for the rest of it.
void waitForDone(WorkerBlock& block)
{
    while (!block.done.load(std::memory_order_acquire))
        block.done.wait(false, std::memory_order_acquire);
    block.done.store(false, std::memory_order_relaxed);
}

void stopWorker(WorkerBlock& block, const ThreadHandle& thread)
{
    block.stop.store(true, std::memory_order_release);
    thread.resume();
}

// A step run inline by the main thread draws from its block's own generator, as it would from its worker's: the
// frame's own draws (drawing, effects, the interface) then cannot shift what the game draws, and a single-threaded
// game of one seed plays alike each time.
void runInline(WorkerBlock& block, StepFunction step)
{
    if (!block.inlineRandom)
        block.inlineRandom = std::make_unique<std::mt19937>(globalRandomSeed());
    ThreadRandomSwap own(*block.inlineRandom);
    step(block);
}

// A step the frame waits for: inline, done is set first (the wait then passes at once); on the worker, done is
// cleared before the resume so that the wait sees this step's end.
void releaseStep(WorkerBlock& block, const ThreadHandle& thread, StepFunction step, bool inlineStep, float frameTime)
{
    block.frameTime.store(frameTime, std::memory_order_relaxed);
    if (inlineStep) {
        block.done.store(true, std::memory_order_release);
        runInline(block, step);
        return;
    }
    block.done.store(false, std::memory_order_relaxed);
    thread.resume();
}

void endWorker(ThreadHandle& thread)
{
    thread.join();
    thread.close();
}

std::wstring fpsLine(irr::video::IVideoDriver* driver)
{
    return std::to_wstring(unsigned(driver->getFPS())) + L" fps, " +
           std::to_wstring(unsigned(driver->getPrimitiveCountDrawn())) + L" tris, " +
           std::to_wstring(unsigned(driver->getDynamicLightCount())) + L" lights";
}

} // namespace

void scriptGcStep(bool forced)
{
    MainLoopSection section(foundationState.mainLoopSections.scriptGarbageCollect);
    bool full = forced;
    if (!forced && configSettings.bFullGCCyle)
        full = --gcState.countdown <= 0;
    if (full) {
        gcState.countdown = fullCycleEvery;
        sessionScripts->collectGarbage(gcState.alternate, ScriptGcKind::fullCycle);
    } else {
        sessionScripts->collectGarbage(true, gcState.alternate ? ScriptGcKind::detectStep : ScriptGcKind::destroyCycle);
        sessionScripts->collectGarbage(false, gcState.alternate ? ScriptGcKind::destroyCycle : ScriptGcKind::detectStep);
    }
    gcState.alternate = !gcState.alternate;
}

void resetScriptGcState() { gcState = ScriptGcState{}; }

void updateGuiFrame(float frameTime)
{
    MainLoopSection section(foundationState.mainLoopSections.guiUpdate);
    sessionGuiScripts->claimGuiTurn();
    if (appState.fpsText && appState.fpsText->isVisible() && appState.engineDevice && appState.engineDevice->getVideoDriver())
        appState.fpsText->setText(fpsLine(appState.engineDevice->getVideoDriver()).c_str());
    sessionGuiScripts->updateAnimations(frameTime);
    sessionScripts->tickGuiModules(frameTime);
}

void FrameWorkers::create(bool withModules)
{
    withModuleWorker = withModules;
    galaxyBlock.done.store(true, std::memory_order_release); // a hosting server's first wait passes at once
    for (WorkerBlock* block : {&gcBlock, &galaxyBlock, &moduleBlock, &guiBlock})
        block->inlineRandom.reset(); // this session's seed
    startWorker(gcBlock, gcStep, gcThread);
    runInline(galaxyBlock, galaxyStep);
    startWorker(galaxyBlock, galaxyStep, galaxyThread);
    if (withModuleWorker)
        startWorker(moduleBlock, moduleStep, moduleThread);
    startWorker(guiBlock, guiStep, guiThread);
}

void FrameWorkers::releaseBackground(bool inlineStep)
{
    if (inlineStep) {
        gcStep(gcBlock);
        runInline(galaxyBlock, galaxyStep);
        return;
    }
    gcThread.resume();
    // Cleared before the resume, as for the awaited steps: a hosting frame's wait must see this step's end.
    galaxyBlock.done.store(false, std::memory_order_relaxed);
    galaxyThread.resume();
}

bool FrameWorkers::releaseBackgroundHosting(bool inlineStep)
{
    if (inlineStep || galaxyDone()) {
        releaseBackground(inlineStep);
        return true;
    }
    gcThread.resume();
    return false;
}

void FrameWorkers::releaseModules(bool inlineStep, float frameTime)
{
    if (withModuleWorker)
        releaseStep(moduleBlock, moduleThread, moduleStep, inlineStep, frameTime);
}

void FrameWorkers::releaseGui(bool inlineStep, float frameTime)
{
    releaseStep(guiBlock, guiThread, guiStep, inlineStep, frameTime);
}

void FrameWorkers::waitForGui() { waitForDone(guiBlock); }

void FrameWorkers::waitForModules()
{
    if (withModuleWorker)
        waitForDone(moduleBlock);
}

void FrameWorkers::stop()
{
    if (gcThread.empty() && galaxyThread.empty() && moduleThread.empty() && guiThread.empty())
        return;
    stopWorker(gcBlock, gcThread);
    if (withModuleWorker)
        stopWorker(moduleBlock, moduleThread);
    stopWorker(guiBlock, guiThread);
    stopWorker(galaxyBlock, galaxyThread);
    // Joined, not only awaited: no worker may outlive the engines, the GUI or the galaxy that it steps.
    endWorker(galaxyThread);
    endWorker(gcThread);
    endWorker(moduleThread);
    endWorker(guiThread);
}
