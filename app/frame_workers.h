// The four per-frame workers of a game session: script garbage collection, the galaxy update, the server modules'
// tick and the GUI update, each released once per drawn frame.
#pragma once
#include <atomic>
#include <memory>
#include <random>

#include "foundation/threads.h"

// One worker's control block, shared by the main thread and the worker. `stop` and `done` are written by one side
// and polled by the other: writes release, polls acquire, so a step's results are visible once `done` is seen.
struct WorkerBlock {
    std::atomic<bool> stop{false}; // the main thread asks the worker to leave its loop
    std::atomic<bool> done{false}; // the worker's step is finished
    // The frame's real time for the module and GUI steps; written by the main thread before each release.
    std::atomic<float> frameTime{0};
    // What the step draws from when the main thread runs it inline (single-threaded): made on the first inline run
    // of a session, with the session's seed. Main thread only.
    std::unique_ptr<std::mt19937> inlineRandom;
};

// One collection step of both engines in the "Script Garbage Collect" section: the engines take turns between
// detection and destruction; with bFullGCCyle one engine gets a full collection every 1800th step. `forced` makes
// this step a full one. The collection worker, or the main thread.
void scriptGcStep(bool forced);
// Back to the state of a fresh process (tests).
void resetScriptGcState();

// The GUI step of a frame in the "GUI Update" section: the calling thread takes the GUI's turn, then the
// frames-per-second text when shown, the element animations and the GUI modules' tick with the frame's real time.
void updateGuiFrame(float frameTime);

// The workers of one session. Each worker parks itself after its step (a thread can only suspend itself); a
// release is a resume, which is never lost even when it comes before the park. No step of a worker overlaps its
// next step, and the GUI step never overlaps the GUI drawing.
class FrameWorkers {
public:
    FrameWorkers() = default;
    ~FrameWorkers() { stop(); }
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    // Creates the workers parked: the collection worker; then one galaxy update on this thread; then the galaxy
    // worker, the module worker (only with `withModules`: never on a network client) and the GUI worker.
    void create(bool withModules);

    // A drawn frame. Each takes `inlineStep` (single-threaded mode): the step then runs here and no worker is resumed.
    // Collection and galaxy: released, never awaited inside the frame.
    void releaseBackground(bool inlineStep);
    // A hosting server's frame: the collection step as above; the galaxy step only when the last one has finished,
    // so that one step at most is in flight. Never waits: a step that outlasts a frame leaves this frame without
    // one, and the next step covers the game time of both (the galaxy steps by the clock). True when the galaxy
    // step was released.
    bool releaseBackgroundHosting(bool inlineStep);
    void releaseModules(bool inlineStep, float frameTime);
    void releaseGui(bool inlineStep, float frameTime);
    // Waits (asleep) for the released step, then clears its done flag for the next frame.
    void waitForGui();
    void waitForModules();
    // True once the galaxy worker's last step has finished (and before its first).
    bool galaxyDone() const { return galaxyBlock.done.load(std::memory_order_acquire); }

    // Asks every worker to stop and resumes each once (collection, modules, GUI, galaxy), then waits until each
    // thread has ended, the galaxy worker first. Safe to call twice.
    void stop();

private:
    WorkerBlock gcBlock, galaxyBlock, moduleBlock, guiBlock;
    ThreadHandle gcThread, galaxyThread, moduleThread, guiThread;
    bool withModuleWorker = false;
};
