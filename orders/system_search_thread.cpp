// The best-system search thread: its request queues, its walk over the galaxy and its start and stop.
#include <angelscript.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "foundation/threads.h"
#include "orders/internal/sys_search_settings.h"
#include "orders/internal/system_search_pass.h"
#include "orders/system_search.h"
#include "universe/galaxy.h"
#include "universe/universe_state.h"

namespace {

// Requests by callback function id (ascending), each list in order of arrival: one prepared function at a time.
using SearchQueue = std::map<int, std::vector<SysSearchRequest*>>;

struct SearchState {
    // A thread still running when the program ends (no session teardown stopped it) is joined here.
    ~SearchState()
    {
        stop.store(true, std::memory_order_release);
        wake.notify_one();
        thread.join();
    }

    // One queue receives while the thread works on the other, without the lock.
    SearchQueue queues[2];
    int receiving = 0;
    std::mutex lock; // the queues and `receiving`
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    ThreadHandle thread;
    std::uint32_t launches = 0; // main thread only
};

SearchState& search()
{
    static SearchState state;
    return state;
}

bool stopping() { return search().stop.load(std::memory_order_acquire); }

// The system's lock for this thread, tried every 50 microseconds (asleep between tries, not yielding in a loop
// beside the ticking threads) so that a stop request is seen; counted as a waiter meanwhile, so that the ticking
// thread hands the lock over within its object budget. False (lock not taken) once told to stop.
bool takeLock(SystemLockable* system)
{
    system->lockWaiters.fetch_add(1);
    bool taken = false;
    while (!(taken = tryLockSystem(system)) && !stopping())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    system->lockWaiters.fetch_sub(1);
    return taken;
}

// The galaxy's systems with one reference each, taken under the galaxy's lock. False when told to stop.
bool snapshotSystems(objGalaxy* galaxy, std::vector<solarSystem*>& systems)
{
    if (!galaxy || !takeLock(galaxy))
        return false;
    for (unsigned i = 0; i < galaxy->getSystemCount(); ++i) {
        solarSystem* system = galaxy->getSystem(i);
        system->addRef();
        systems.push_back(system);
    }
    unlockSystem(galaxy);
    return true;
}

void scoreForBatch(SearchQueue& batch, solarSystem& system)
{
    for (auto& [function, requests] : batch)
        for (SysSearchRequest* request : requests)
            if (!request->cancelled.load(std::memory_order_acquire))
                scoreSystemFor(*request, system);
}

// One system under its lock, as the thread's current system.
bool scoreSystem(SearchQueue& batch, solarSystem& system)
{
    if (!takeLock(&system))
        return false;
    threadData().homeSystem = &system;
    scoreForBatch(batch, system);
    threadData().homeSystem = nullptr;
    unlockSystem(&system);
    return true;
}

void finishBatch(SearchQueue& batch)
{
    for (auto& [function, requests] : batch)
        for (SysSearchRequest* request : requests) {
            request->finish();
            dropSearchRequest(request);
        }
    batch.clear();
}

// One walk over the galaxy for every request of the batch, pausing after each fifth of it so that the
// processing threads are not starved. A stop ends the walk early; the requests are finished all the same.
void runBatch(SearchQueue& batch, std::vector<solarSystem*>& systems)
{
    if (snapshotSystems(universeState.currentGalaxy, systems)) {
        const size_t fifth = systems.size() / 5;
        for (size_t i = 0; i < systems.size(); ++i) {
            if (!scoreSystem(batch, *systems[i]))
                break;
            if (fifth && (i + 1) % fifth == 0 && i + 1 < systems.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    finishBatch(batch);
    for (solarSystem* system : systems)
        releaseObject(system);
    systems.clear();
}

// The receiving queue when it holds requests (the other one receives from now on); null after 5 ms without.
SearchQueue* takeBatch()
{
    SearchState& s = search();
    std::unique_lock<std::mutex> held(s.lock);
    if (s.queues[s.receiving].empty())
        s.wake.wait_for(held, std::chrono::milliseconds(5));
    if (s.queues[s.receiving].empty())
        return nullptr;
    SearchQueue* batch = &s.queues[s.receiving];
    s.receiving ^= 1;
    return batch;
}

void searchThreadBody(std::uint32_t seed)
{
    initThreadData();
    // Its own generator, seeded here: the game's seed stays what the session made it.
    mtSeed(threadRandom(), seed);
    std::vector<solarSystem*> systems; // kept between batches: no allocation per search once grown
    while (!stopping())
        if (SearchQueue* batch = takeBatch())
            runBatch(*batch, systems);
    freeThreadData();
}

// Finishes what is still queued once the thread has ended.
void finishQueued()
{
    SearchState& s = search();
    std::lock_guard<std::mutex> held(s.lock);
    finishBatch(s.queues[0]);
    finishBatch(s.queues[1]);
}

void stopSearchThread()
{
    SearchState& s = search();
    if (s.thread.empty())
        return;
    s.stop.store(true, std::memory_order_release);
    s.wake.notify_one();
    s.thread.join();
    s.thread.close();
}

} // namespace

void submitSystemSearch(SysSearchRequest* request)
{
    SearchState& s = search();
    {
        std::lock_guard<std::mutex> held(s.lock);
        s.queues[s.receiving][request->settings.callback().function->GetId()].push_back(request);
    }
    s.wake.notify_one();
}

void launchSystemSearch()
{
    stopSearchThread(); // what the map script queued stays for the new thread
    SearchState& s = search();
    s.stop.store(false, std::memory_order_release);
    const std::uint32_t seed = globalRandomSeed() ^ (0x9E3779B9u * ++s.launches);
    startThread([seed] { searchThreadBody(seed); }, s.thread, true);
}

void stopSystemSearch()
{
    stopSearchThread();
    // Searches started with no thread to run them (a map script's, in a session that failed to start) go too.
    finishQueued();
}
