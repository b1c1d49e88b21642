// The main thread's queue: a short lock around the list, none while the work runs.
#include "app/main_thread_queue.h"

#include <mutex>
#include <vector>

namespace {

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
        work.swap(queued);
    }
    for (auto& step : work)
        step();
}

void clearMainThreadQueue()
{
    std::lock_guard hold(queueLock);
    queued.clear();
}
