// The system-processing threads: each owns a fixed share of the solar systems (the references it holds), and all of
// them tick every system at most once per 0.05 s of game time, under that system's lock, from one shared queue per
// pass; free workers also tick deep-space cells of the galaxy's tick.
#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/profiler.h"
#include "foundation/threads.h"

class objGalaxy;
class solarSystem;
class ProcessingSchedule;

// One worker, owned by the galaxy's list of workers.
struct ThreadInfo {
    // The systems of this worker's share, in order, a reference each: each pass queues the systems of every
    // worker. Changed only under `lock`: by the galaxy's createSystem and by the galaxy's destruction, which empties
    // it to end the worker.
    std::vector<solarSystem*> systems;
    Mutex lock; // taken briefly by the pass that reads the list
    std::atomic<size_t> systemCount{0}; // systems.size(), readable without the lock
    ProcessingSchedule* schedule = nullptr; // the galaxy's, shared by every worker

    std::atomic<bool> finished{false};      // set by the worker when it ends (its list was emptied)
    std::atomic<bool> suspendRequest{false}; // set by pauseSystemProcessing, cleared by the worker as it parks
    std::atomic<bool> running{false};        // set by the worker before it looks at the suspend request
    std::atomic<bool> parked{false};         // the worker acknowledged a pause and parks (or is about to)
    std::atomic<double> lastPassTime{0};       // game time at which the last finished pass began
    std::atomic<unsigned long> passCount{0};   // finished passes
    std::atomic<unsigned long> systemTicks{0}; // systems this worker ticked
    std::atomic<unsigned long> cellTicks{0};   // deep-space cells this worker ticked
    int index = 0;

    // The worker's thread; replaced when a crashed worker restarts itself, so it has its own small lock.
    ThreadHandle handle() const;
    void setHandle(const ThreadHandle& h);

private:
    mutable std::mutex handleLock;
    ThreadHandle thread;
};

// The count from the configuration key: negative gives 12, above 255 gives 255, single-threaded mode 0.
unsigned char processingThreadCount(int configured);

// Builds the workers over the galaxy's systems (each takes a share of references, the last one the remainder) and
// starts them. With 0 (or no systems) nothing starts and the galaxy's tick ticks the systems itself.
void startSystemProcessing(objGalaxy& galaxy, unsigned char threadCount);
// Returns once every worker has finished its pass and parked, and the galaxy's own tick is not running. Nothing
// when already paused.
void pauseSystemProcessing(objGalaxy& galaxy);
// Lets every parked worker go on. Nothing when not paused.
void resumeSystemProcessing(objGalaxy& galaxy);
// True while processing is paused (or a pause is being made).
bool isSystemProcessingPaused();

// The galaxy's own tick marks itself running, then checks the pause: a pause either sees it running and waits, or
// the tick sees the pause and skips. True when the tick may run; `endGalaxyTick` must follow a true result.
bool beginGalaxyTick();
void endGalaxyTick();

// The thread body of one worker of the galaxy.
void systemProcessingThread(ThreadInfo* worker, objGalaxy& galaxy);

// Under the processing lock: the shared profiler reports its sections (nothing before a worker has started).
void reportProcessingProfile(const ProfileRowCallback& row);
// Under the processing lock: the worker to profile (-1, or an index without a worker: none).
void setProfiledProcessingThread(int index);
