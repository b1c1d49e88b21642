// The system-processing workers: sharing out the systems, the worker's passes, pausing, resuming, crash recovery
// and the shared profiler.
#include "universe/system_processing.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/object_registry.h"

namespace {
// Processing as a whole: a pause is requested first (so the galaxy tick that starts later skips), then made.
std::atomic<bool> pauseRequested{false};
std::atomic<bool> paused{false};
std::atomic<bool> galaxyTickRunning{false};

// The shared profiler of the workers and the worker it profiles, under the processing lock.
struct ProcessingProfile {
    Mutex lock;
    std::unique_ptr<hires_profiler> profiler;
    int section = -1;
    int profiledWorker = -1;
};

ProcessingProfile& processingProfile()
{
    static ProcessingProfile p;
    return p;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Made once, by the first worker that starts.
void ensureProcessingProfiler()
{
    ProcessingProfile& p = processingProfile();
    MutexLock hold(p.lock);
    if (p.profiler)
        return;
    p.profiler = std::make_unique<hires_profiler>();
    p.section = p.profiler->section("System Processing");
}

// Half of what is left of the 0.05 s step, at least 1 ms: passes start close to 20 times a game second without
// spinning.
void waitForNextPass(double dt)
{
    const int left = int(50.0 - 1000.0 * dt);
    sleepMs(left > 0 ? std::max(left / 2, 1) : 1);
}

// Ticks one system whose lock this thread has just taken, as its home system.
void tickLockedSystem(solarSystem* system, float dt, bool profiled)
{
    ThreadData& thread = threadData();
    thread.homeSystem = system;
    ProcessingProfile& p = processingProfile();
    if (profiled)
        p.profiler->begin(p.section);
    system->tick(dt);
    if (profiled)
        p.profiler->end(p.section);
    system->SystemLockable::lock.unlock();
    thread.homeSystem = nullptr;
}

bool tryTickSystem(solarSystem* system, float dt, bool profiled)
{
    if (!system->SystemLockable::lock.tryLock())
        return false;
    tickLockedSystem(system, dt, profiled);
    return true;
}

void waitAndTickSystem(solarSystem* system, float dt, bool profiled)
{
    while (!system->SystemLockable::lock.tryLock())
        std::this_thread::yield();
    tickLockedSystem(system, dt, profiled);
}

// Every system exactly once: a busy one is passed over for its successor and then waited for, so a pass never
// blocks on a busy system while another of its systems is free.
void runPass(ThreadInfo& worker, float dt, bool profiled)
{
    threadData().tickTimeStep = dt;
    const std::vector<solarSystem*>& systems = worker.systems;
    for (size_t i = 0; i < systems.size();) {
        if (tryTickSystem(systems[i], dt, profiled)) {
            ++i;
            continue;
        }
        const bool hasNext = i + 1 < systems.size();
        const bool nextDone = hasNext && tryTickSystem(systems[i + 1], dt, profiled);
        waitAndTickSystem(systems[i], dt, profiled);
        if (hasNext && !nextDone)
            waitAndTickSystem(systems[i + 1], dt, profiled);
        i += hasNext ? 2 : 1;
    }
}

bool isProfiled(const ThreadInfo& worker)
{
    ProcessingProfile& p = processingProfile();
    MutexLock hold(p.lock);
    return p.profiledWorker == worker.index;
}

// A pass that threw: give back what the pass held, and carry on in a fresh thread on the same record.
void recoverFromCrash(ThreadInfo& worker, bool profiled)
{
    logError("Thread crashed with non-descript error, attempting to recover.\n");
    ThreadData& thread = threadData();
    if (thread.homeSystem) {
        thread.homeSystem->lock.releaseAll();
        thread.homeSystem = nullptr;
    }
    if (profiled)
        processingProfile().lock.releaseAll();
    freeThreadData();
    worker.lastPassTime.store(currentGameTime()); // the new thread starts afresh
    ThreadHandle replacement;
    startThread([w = &worker] { systemProcessingThread(w); }, replacement, true);
    worker.setHandle(replacement);
    worker.lock.unlock();
}

// Parks the worker until processing resumes. It is outside any pass here, so a pause that has seen it park knows
// that no tick of its systems is in progress.
void parkWorker(ThreadInfo& worker, const ThreadHandle& self)
{
    worker.parked.store(true);
    worker.running.store(false);
    worker.suspendRequest.store(false);
    self.suspend();
    worker.parked.store(false);
}
} // namespace

ThreadHandle ThreadInfo::handle() const
{
    std::lock_guard<std::mutex> hold(handleLock);
    return thread;
}

void ThreadInfo::setHandle(const ThreadHandle& h)
{
    std::lock_guard<std::mutex> hold(handleLock);
    thread = h;
}

unsigned char processingThreadCount(int configured)
{
    if (singleThreaded)
        return 0;
    if (configured < 0)
        return 12;
    return (unsigned char)std::min(configured, 255);
}

void systemProcessingThread(ThreadInfo* worker)
{
    ensureProcessingProfiler();
    initThreadData();
    threadData().processingIndex = worker->index;
    ThreadHandle self;
    currentThreadHandle(self);
    // The starter (or the crashed thread) set the time this worker counts from: a thread that starts late must not
    // lose the game time that passed meanwhile.
    double last = worker->lastPassTime.load();
    for (;;) {
        if (worker->systemCount.load(std::memory_order_acquire) == 0)
            break;
        // Running before looking at the request: a pause that sees the request unanswered waits for this pass.
        worker->running.store(true);
        if (worker->suspendRequest.load()) {
            parkWorker(*worker, self);
            continue;
        }
        const double now = currentGameTime();
        const double dt = now - last;
        if (dt < double(0.05f) || !worker->lock.tryLock()) {
            worker->running.store(false);
            waitForNextPass(dt);
            continue;
        }
        const bool profiled = isProfiled(*worker);
        try {
            if (profiled) {
                processingProfile().lock.lock();
                processingProfile().profiler->frameStart();
            }
            last = now;
            runPass(*worker, float(dt), profiled);
            if (profiled) {
                processingProfile().profiler->frameEnd();
                processingProfile().lock.unlock();
            }
        } catch (...) {
            worker->running.store(false);
            recoverFromCrash(*worker, profiled);
            return;
        }
        worker->lastPassTime.store(now);
        worker->passCount.fetch_add(1);
        worker->lock.unlock();
        worker->running.store(false);
        sleepMs(9);
    }
    freeThreadData();
    worker->running.store(false);
    worker->finished.store(true, std::memory_order_release);
}

void startSystemProcessing(objGalaxy& galaxy, unsigned char threadCount)
{
    unsigned n = threadCount;
    if (n == 0)
        return;
    std::vector<solarSystem*> systems;
    for (generic_object* child : galaxy.getChildren())
        if (child->getKind() == kindSystem)
            systems.push_back(static_cast<solarSystem*>(child));
    const size_t c = systems.size();
    if (c == 0)
        return;
    size_t share = std::max<size_t>(c / n, 1);
    if (n * share > c)
        n = unsigned(c / share);

    auto& workers = galaxy.getWorkers();
    const size_t first = workers.size();
    size_t next = 0;
    for (unsigned w = 0; w < n; ++w) {
        auto worker = std::make_unique<ThreadInfo>();
        worker->index = int(first + w);
        worker->systems.reserve(share + 1);
        for (size_t k = 0; k < share; ++k, ++next) {
            systems[next]->addRef();
            worker->systems.push_back(systems[next]);
        }
        workers.push_back(std::move(worker));
    }
    // The remainder goes to the last worker.
    for (; next < c; ++next) {
        systems[next]->addRef();
        workers.back()->systems.push_back(systems[next]);
    }
    for (size_t w = first; w < workers.size(); ++w) {
        ThreadInfo* worker = workers[w].get();
        worker->systemCount.store(worker->systems.size());
        worker->lastPassTime.store(currentGameTime());
        ThreadHandle handle;
        startThread([worker] { systemProcessingThread(worker); }, handle, true);
        worker->setHandle(handle);
    }
}

void pauseSystemProcessing(objGalaxy& galaxy)
{
    if (pauseRequested.exchange(true))
        return;
    auto& workers = galaxy.getWorkers();
    for (auto& worker : workers)
        worker->suspendRequest.store(true);
    const int step = singleThreaded ? 0 : 1;
    sleepMs(1);
    for (;;) {
        bool allParked = true;
        for (auto& worker : workers)
            if (!worker->finished.load() && !worker->parked.load())
                allParked = false;
        if (allParked)
            break;
        sleepMs(step);
    }
    while (galaxyTickRunning.load())
        sleepMs(1);
    paused.store(true);
}

void resumeSystemProcessing(objGalaxy& galaxy)
{
    // Each parked worker gets exactly one permit: a resume without a pause would leave a stray permit that lets
    // the next pause's park return at once.
    if (!paused.load())
        return;
    // Not parked from here on, though the worker may be slow to wake: a pause made before it wakes must wait for
    // its next park, not count this one, or the next resume's permit would merge with this unused one.
    for (auto& worker : galaxy.getWorkers())
        if (!worker->finished.load()) {
            worker->parked.store(false);
            worker->handle().resume();
        }
    paused.store(false);
    pauseRequested.store(false);
}

bool isSystemProcessingPaused() { return pauseRequested.load(); }

bool beginGalaxyTick()
{
    galaxyTickRunning.store(true);
    if (pauseRequested.load()) {
        galaxyTickRunning.store(false);
        return false;
    }
    return true;
}

void endGalaxyTick() { galaxyTickRunning.store(false); }

void reportProcessingProfile(const ProfileRowCallback& row)
{
    ProcessingProfile& p = processingProfile();
    MutexLock hold(p.lock);
    if (p.profiler)
        p.profiler->report(row);
}

void setProfiledProcessingThread(int index)
{
    ProcessingProfile& p = processingProfile();
    MutexLock hold(p.lock);
    p.profiledWorker = index;
}

int profiledProcessingThread()
{
    ProcessingProfile& p = processingProfile();
    MutexLock hold(p.lock);
    return p.profiledWorker;
}
