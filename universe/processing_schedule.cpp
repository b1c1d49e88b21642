// The processing threads' shared queue of due systems, and the timed wait between passes.
#include "universe/internal/processing_schedule.h"

#include <algorithm>
#include <chrono>

#include "app/app_state.h"
#include "app/session_state.h"
#include "universe/galaxy.h"
#include "universe/object_registry.h"

namespace {
// A pass is due once this much game time has passed since the last one began (the single-precision 0.05 s).
constexpr double passInterval = double(0.05f);
// Waits are re-checked at least this often: a game speed raised meanwhile must not leave workers asleep for long.
constexpr double longestWait = 0.05;
// A wait shorter than this is not worth a sleep: the game clock moves only when the frame loop advances it.
constexpr double shortestWait = 0.001;
} // namespace

ProcessingSchedule::ProcessingSchedule(objGalaxy& owner) : galaxy(owner), lastPassTime(currentGameTime()) {}

ProcessingSchedule::~ProcessingSchedule() { abandonPass(); }

bool ProcessingSchedule::passDue(double now) const { return now - lastPassTime >= passInterval; }

// Under the mutex. The pass holds its own reference on each system: the galaxy's destruction empties the workers'
// lists while a pass may still be running.
bool ProcessingSchedule::openPassIfDue()
{
    const double now = currentGameTime();
    if (passOpen || !passDue(now))
        return false;
    items.clear();
    for (const std::unique_ptr<ThreadInfo>& worker : galaxy.getWorkers()) {
        MutexLock hold(worker->lock);
        for (solarSystem* system : worker->systems) {
            system->addRef();
            items.push_back({system, system->lastTickCost(), unsigned(items.size())});
        }
    }
    if (items.empty())
        return false;
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.cost > b.cost || (a.cost == b.cost && a.place < b.place); });
    next = 0;
    remaining = items.size();
    passOpen = true;
    passStep = float(now - lastPassTime);
    lastPassTime = now;
    if (items.size() > 1)
        wake.notify_all(); // idle workers join in
    return true;
}

ProcessingSchedule::Task ProcessingSchedule::takeSystem()
{
    std::lock_guard<std::mutex> hold(mutex);
    if (!passOpen && !openPassIfDue())
        return {};
    if (next >= items.size())
        return {};
    return {items[next++].system, passStep};
}

// Under the mutex: every worker has covered the game time up to the pass's start.
void ProcessingSchedule::closePass(std::vector<Item>& retired)
{
    for (const std::unique_ptr<ThreadInfo>& worker : galaxy.getWorkers()) {
        worker->lastPassTime.store(lastPassTime);
        worker->passCount.fetch_add(1);
    }
    retired.swap(items);
    items.clear();
    passOpen = false;
    wake.notify_all(); // workers that waited for the pass to end look for the next one
}

void ProcessingSchedule::finishSystem()
{
    // The closing thread's own buffer: the pass's list goes there and comes back with its room for a later pass.
    thread_local std::vector<Item> retired;
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (remaining == 0 || --remaining > 0)
            return;
        closePass(retired);
    }
    // Outside the mutex: a last reference may delete a system that was destroyed meanwhile.
    for (const Item& item : retired)
        releaseObject(item.system);
    retired.clear();
}

void ProcessingSchedule::abandonPass()
{
    std::vector<Item> retired;
    {
        std::lock_guard<std::mutex> hold(mutex);
        retired.swap(items);
        items.clear();
        next = 0;
        remaining = 0;
        passOpen = false;
    }
    for (const Item& item : retired)
        releaseObject(item.system);
}

bool ProcessingSchedule::hasWork(const ThreadInfo& worker) const
{
    if (worker.suspendRequest.load() || worker.systemCount.load(std::memory_order_acquire) == 0)
        return true;
    if (galaxy.deepSpace().round.hasWork())
        return true;
    return passOpen ? next < items.size() : passDue(currentGameTime());
}

// Real time until the game clock reaches the next pass, at the current game speed.
double ProcessingSchedule::secondsUntilDue() const
{
    if (passOpen)
        return longestWait; // the pass's end wakes us
    const double speed = appState.gameSpeedFactor.load(std::memory_order_relaxed);
    if (!(speed > 0))
        return longestWait;
    const double left = (lastPassTime + passInterval - currentGameTime()) / speed;
    return std::clamp(left, shortestWait, longestWait);
}

void ProcessingSchedule::waitForWork(const ThreadInfo& worker)
{
    std::unique_lock<std::mutex> hold(mutex);
    if (hasWork(worker))
        return;
    wake.wait_for(hold, std::chrono::duration<double>(secondsUntilDue()));
}

void ProcessingSchedule::wakeAll()
{
    std::lock_guard<std::mutex> hold(mutex);
    wake.notify_all();
}

void ProcessingSchedule::wakeIfPassDue()
{
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (passOpen || !passDue(currentGameTime()))
            return;
    }
    wakeAll();
}
