// The real frame loop of a session, run on this thread for a span of real time, over the current galaxy: the
// benchmarks that measure the main thread's time per drawn frame.
#pragma once
#include <irrlicht/irrlicht.h>

#include <chrono>
#include <thread>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/frame_workers.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "universe/galaxy.h"
#include "universe/universe_state.h"

// The frame workers (with the server modules' worker), an uncapped loop state and a camera; `currentGalaxy` must
// exist while it lives.
struct BenchFrameLoop {
    BenchFrameLoop()
    {
        workers.create(true);
        loop.workers = &workers;
        loop.timer = createHiresTimer();
        loop.timer->tick();
        loop.camera = appState.engineDevice->getSceneManager()->addCameraSceneNode(nullptr, {-3000, 2000, 2000}, {0, 0, 0});
        loop.galaxySize = universeState.currentGalaxy->radius;
    }
    ~BenchFrameLoop()
    {
        workers.stop();
        loop.camera->remove();
    }
    BenchFrameLoop(const BenchFrameLoop&) = delete;
    BenchFrameLoop& operator=(const BenchFrameLoop&) = delete;

    // Runs the loop until `span` has passed; the frames drawn meanwhile.
    unsigned runFor(std::chrono::milliseconds span)
    {
        const unsigned before = loop.frameCount;
        // Each run is a session's loop: its first frame holds the start speed and its second restores the speed the
        // run began with. Without the hold the loop would keep the start speed (a hundredth) for the whole run, and
        // the next run would take that as the game's speed.
        loop.holdSpeed = true;
        loop.restoreSpeed = false;
        appState.sessionActive = true;
        std::thread stopper([span] {
            std::this_thread::sleep_for(span);
            appState.sessionActive = false;
        });
        runFrameLoop(loop);
        stopper.join();
        return loop.frameCount - before;
    }

    FrameWorkers workers;
    FrameLoopState loop;
};
