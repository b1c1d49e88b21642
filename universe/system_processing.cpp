// The system-processing workers: sharing out the systems, the worker's passes, pausing, resuming, crash recovery
// and the shared profiler.
#include "universe/system_processing.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/session_state.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/internal/home_system_hold.h"
#include "universe/pending_hits.h"
#include "universe/internal/processing_schedule.h"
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

// What the calling worker has taken and not finished: a crash gives it back, so that the pass and the galaxy's
// round can still end.
struct TakenWork {
    DeepSpaceCell* cell = nullptr;
    solarSystem* systems[2] = {nullptr, nullptr};
    bool profiling = false; // holds the processing lock with a profiler frame open
};
thread_local TakenWork taken;

void forget(solarSystem* system)
{
    for (solarSystem*& slot : taken.systems)
        if (slot == system)
            slot = nullptr;
}

// Ticks one system whose lock this thread has just taken, as its home system.
void tickLockedSystem(solarSystem* system, float dt)
{
    const HomeSystemHold hold(*system, nullptr);
    threadData().tickTimeStep = dt;
    ProcessingProfile& p = processingProfile();
    if (taken.profiling)
        p.profiler->begin(p.section);
    const auto start = std::chrono::steady_clock::now();
    system->tick(dt);
    system->setLastTickCost(std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count());
    if (taken.profiling)
        p.profiler->end(p.section);
}

void finish(ThreadInfo& worker, solarSystem* system)
{
    forget(system);
    worker.systemTicks.fetch_add(1, std::memory_order_relaxed);
    worker.schedule->finishSystem();
}

bool tryTickSystem(ThreadInfo& worker, const ProcessingSchedule::Task& task)
{
    if (!task.system->SystemLockable::lock.tryLock())
        return false;
    tickLockedSystem(task.system, task.step);
    finish(worker, task.system);
    return true;
}

void waitAndTickSystem(ThreadInfo& worker, const ProcessingSchedule::Task& task)
{
    while (!task.system->SystemLockable::lock.tryLock())
        std::this_thread::yield();
    tickLockedSystem(task.system, task.step);
    finish(worker, task.system);
}

bool isProfiled(const ThreadInfo& worker)
{
    ProcessingProfile& p = processingProfile();
    MutexLock hold(p.lock);
    return p.profiledWorker == worker.index;
}

// The profiled worker times its share of each pass as one profiler frame, holding the processing lock meanwhile.
void beginProfiledShare(const ThreadInfo& worker)
{
    if (taken.profiling || !isProfiled(worker))
        return;
    processingProfile().lock.lock();
    processingProfile().profiler->frameStart();
    taken.profiling = true;
}

void endProfiledShare()
{
    if (!taken.profiling)
        return;
    processingProfile().profiler->frameEnd();
    processingProfile().lock.unlock();
    taken.profiling = false;
}

// A system of the due pass. A busy one is passed over for the next and then waited for, so a worker never blocks
// on a busy system while another is free.
bool runSystemWork(ThreadInfo& worker)
{
    const ProcessingSchedule::Task first = worker.schedule->takeSystem();
    if (!first.system)
        return false;
    beginProfiledShare(worker);
    taken.systems[0] = first.system;
    if (tryTickSystem(worker, first))
        return true;
    const ProcessingSchedule::Task second = worker.schedule->takeSystem();
    taken.systems[1] = second.system;
    const bool secondDone = second.system && tryTickSystem(worker, second);
    waitAndTickSystem(worker, first);
    if (second.system && !secondDone)
        waitAndTickSystem(worker, second);
    return true;
}

// A cell of the galaxy's deep-space round, which comes first: the galaxy's tick waits for the whole round.
bool runCellWork(ThreadInfo& worker, objGalaxy& galaxy)
{
    DeepSpaceRound& round = galaxy.deepSpace().round;
    if (!round.hasWork())
        return false;
    const DeepSpaceRound::Task task = round.take();
    if (!task.cell)
        return false;
    taken.cell = task.cell;
    task.cell->tick(galaxy, task.step, task.round);
    taken.cell = nullptr;
    worker.cellTicks.fetch_add(1, std::memory_order_relaxed);
    round.finish();
    return true;
}

// A pass that threw: give back what the pass held, and carry on in a fresh thread on the same record.
void recoverFromCrash(ThreadInfo& worker, objGalaxy& galaxy)
{
    logError("Thread crashed with non-descript error, attempting to recover.\n");
    ThreadData& thread = threadData();
    if (thread.homeSystem) {
        thread.homeSystem->lock.releaseAll();
        thread.homeSystem = nullptr;
    }
    if (taken.profiling)
        processingProfile().lock.releaseAll();
    if (taken.cell)
        galaxy.deepSpace().round.finish();
    for (solarSystem* system : taken.systems)
        if (system)
            worker.schedule->finishSystem();
    taken = {};
    freeThreadData();
    ThreadHandle replacement;
    startThread([w = &worker, g = &galaxy] { systemProcessingThread(w, *g); }, replacement, true);
    worker.setHandle(replacement);
}

// Parks the worker until processing resumes. It is outside any tick here, so a pause that has seen it park knows
// that no tick of its making is in progress. The request is taken before the worker shows itself parked: once a
// pause has seen it parked, the pause may end and the next one ask again before this thread runs on, and that
// request must survive for the next turn of the loop (clearing it after would leave the next pause waiting for good).
void parkWorker(ThreadInfo& worker, const ThreadHandle& self)
{
    worker.suspendRequest.store(false);
    worker.running.store(false);
    worker.parked.store(true);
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
    if (foundationState.singleThreaded)
        return 0;
    if (configured < 0)
        return 12;
    return (unsigned char)std::min(configured, 255);
}

void systemProcessingThread(ThreadInfo* worker, objGalaxy& galaxy)
{
    ensureProcessingProfiler();
    initThreadData();
    threadData().processingIndex = worker->index;
    ThreadHandle self;
    currentThreadHandle(self);
    for (;;) {
        if (worker->systemCount.load(std::memory_order_acquire) == 0)
            break;
        // Running before looking at the request: a pause that sees the request unanswered waits for this work.
        worker->running.store(true);
        if (worker->suspendRequest.load()) {
            endProfiledShare();
            parkWorker(*worker, self);
            continue;
        }
        try {
            if (runCellWork(*worker, galaxy) || runSystemWork(*worker))
                continue;
        } catch (...) {
            worker->running.store(false);
            recoverFromCrash(*worker, galaxy);
            return;
        }
        worker->running.store(false);
        endProfiledShare();
        worker->schedule->waitForWork(*worker);
    }
    endProfiledShare();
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
    if (!galaxy.getSchedule())
        galaxy.setSchedule(std::make_unique<ProcessingSchedule>(galaxy));
    for (size_t w = first; w < workers.size(); ++w) {
        ThreadInfo* worker = workers[w].get();
        worker->systemCount.store(worker->systems.size());
        worker->lastPassTime.store(currentGameTime());
        worker->schedule = galaxy.getSchedule();
        ThreadHandle handle;
        startThread([worker, g = &galaxy] { systemProcessingThread(worker, *g); }, handle, true);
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
    if (ProcessingSchedule* schedule = galaxy.getSchedule())
        schedule->wakeAll(); // workers waiting for the next pass see the request now
    const int step = foundationState.singleThreaded ? 0 : 1;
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
    // Nothing ticks now: what one thread handed to another's objects is added, so that a save holds it.
    applyAllPendingHits();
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
