// The main thread's queue: a short lock around the list, none while the work runs.
#include "app/main_thread_queue.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A default-constructed id matches no running thread, so it stands for "not named yet", and
// isMainThread then says yes to every caller.
std::atomic<std::thread::id> mainThread{std::thread::id()};

std::mutex queueLock;
std::vector<std::function<void()>> queued;

} // namespace

void queueForMainThread(std::function<void()> work)
{
    std::lock_guard hold(queueLock);
    queued.push_back(std::move(work));
}

void runMainThreadQueue()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard hold(queueLock);
        if (queued.empty())
            return;
        // The swap empties the shared list under the lock, and the steps run after its release. A
        // step may therefore call queueForMainThread itself: with the lock still held, that call
        // would lock the same non-recursive mutex twice.
        work.swap(queued);
    }
    for (auto& step : work)
        step();
}

void noteMainThread() { mainThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool isMainThread()
{
    const std::thread::id main = mainThread.load(std::memory_order_acquire);
    return main == std::thread::id() || main == std::this_thread::get_id();
}

void runOnMainThread(std::function<void()> work)
{
    if (isMainThread())
        work();
    else
        queueForMainThread(std::move(work));
}

void clearMainThreadQueue()
{
    std::lock_guard hold(queueLock);
    queued.clear();
}
