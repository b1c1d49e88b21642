// The systems' ticks shared out as the processing threads share them, with no rest between passes.
#pragma once
#include <thread>
#include <vector>

#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"

// Each of `threads` threads ticks its own share of the systems under their locks, pass after pass; each pass sees
// the game clock 0.05 s on (the first thread to arrive moves it).
inline void tickSystemsShared(objGalaxy& galaxy, int threads, int passes)
{
    const double start = currentGameTime();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&galaxy, t, threads, passes, start] {
            initThreadData();
            for (int p = 1; p <= passes; ++p) {
                const double due = start + p * 0.05;
                double seen = currentGameTime();
                while (seen < due && !gameTime.compare_exchange_weak(seen, due)) {
                }
                for (unsigned s = unsigned(t); s < galaxy.getSystemCount(); s += unsigned(threads)) {
                    solarSystem* system = galaxy.getSystem(s);
                    system->SystemLockable::lock.lock();
                    threadData().homeSystem = system;
                    system->tick(0.05f);
                    threadData().homeSystem = nullptr;
                    system->SystemLockable::lock.unlock();
                }
            }
            freeThreadData();
        });
    }
    for (auto& w : workers)
        w.join();
}
