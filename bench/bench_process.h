// The process set-up of the benchmarks that run the game's own code: this thread's data and generator, every
// library's registration, and a null device of the given size. Once per process.
#pragma once
#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/process_state.h"
#include "entry/libraries.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"

// True on the first call, which did the set-up; the caller then adds its own.
inline bool setUpBenchProcess(irr::core::dimension2du screen)
{
    static bool done = false;
    if (done)
        return false;
    done = true;
    initThreadData();
    registerThreadRandom();
    registerLibraries();
    appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, screen);
    return true;
}
