// The systems' ticks on the program's own processing threads, with no rest between passes: the benchmarks that tick
// ships start the workers over their galaxy as a session does, then move the game clock one pass at a time.
#pragma once
#include <thread>

#include "app/session_state.h"
#include "universe/galaxy.h"
#include "universe/system_processing.h"

// `threads` processing threads over the galaxy's systems (each its share, the last the rest); they end with the
// galaxy's kill.
inline void startBenchProcessing(objGalaxy& galaxy, int threads)
{
    startSystemProcessing(galaxy, static_cast<unsigned char>(threads));
}

// `passes` passes of the galaxy's processing threads. The clock moves just over the workers' 0.05 s interval once
// the last pass is over, and the galaxy's tick (as a drawn frame's galaxy step does) wakes them at once: every pass
// ticks every system once, with that step, whichever worker takes it.
inline void tickSystemsShared(objGalaxy& galaxy, int passes)
{
    constexpr double passStep = 0.0500001;
    const ThreadInfo& first = *galaxy.getWorkers().front();
    for (int p = 0; p < passes; ++p) {
        const unsigned long before = first.passCount.load();
        setGameTime(currentGameTime() + passStep);
        galaxy.tick(1.f);
        while (first.passCount.load() == before)
            std::this_thread::yield();
    }
}
