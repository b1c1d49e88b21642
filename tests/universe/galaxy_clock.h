// The galaxy's own tick on a thread of its own, as a game's frames run it beside the processing workers that tick
// the systems: 0.05 game seconds a frame, a frame about every millisecond, until stopped.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>

#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"
#include "universe/galaxy.h"

namespace qvtest {

class GalaxyClock {
public:
    explicit GalaxyClock(objGalaxy& galaxy)
        : thread([this, &galaxy] {
              initThreadData();
              for (int frame = 1; !stopping.load(); ++frame) {
                  setGameTime(frame * 0.05);
                  galaxy.tick(1.f);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              freeThreadData();
          })
    {
    }
    ~GalaxyClock() { stop(); }
    GalaxyClock(const GalaxyClock&) = delete;
    GalaxyClock& operator=(const GalaxyClock&) = delete;

    // Ends the frames and waits for the last one.
    void stop()
    {
        stopping = true;
        if (!stopped) {
            thread.join();
            stopped = true;
        }
    }

private:
    std::atomic<bool> stopping{false};
    bool stopped = false;
    TestThread thread;
};

} // namespace qvtest
