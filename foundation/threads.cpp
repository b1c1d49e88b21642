// Thread start over std::thread, and the per-thread control block that handles share.
#include "foundation/threads.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/log.h"

namespace threads_internal {

// Shared by every handle of one thread and by the thread itself while it runs.
struct ThreadControl {
    std::thread thread;            // empty for threads this routine did not start
    std::mutex joinLock;           // two handles may join at once; std::thread allows one joiner
    std::atomic<int> permit{0};    // the park permit: 1 when a resume waits to be used
    std::atomic<bool> done{false};
    std::atomic<int> priority{3};

    ~ThreadControl()
    {
        // The last handle went away without a join (possibly on the thread itself, as it ends).
        if (thread.joinable())
            thread.detach();
    }

    void resume()
    {
        permit.store(1, std::memory_order_release);
        permit.notify_one();
    }

    void park()
    {
        while (permit.exchange(0, std::memory_order_acquire) == 0)
            permit.wait(0, std::memory_order_acquire);
    }
};

}

using threads_internal::ThreadControl;

namespace {
// The calling thread's own control block: set by the start routine, or made on first use by any other thread.
thread_local std::shared_ptr<ThreadControl> selfControl;

const std::shared_ptr<ThreadControl>& callerControl()
{
    if (!selfControl)
        selfControl = std::make_shared<ThreadControl>();
    return selfControl;
}

void runThread(std::shared_ptr<ThreadControl> control, const std::function<void()>& body, bool runNow)
{
    selfControl = control;
    if (!runNow)
        control->park();
    body();
    control->done.store(true, std::memory_order_release);
}
}

void ThreadHandle::resume() const
{
    if (control)
        control->resume();
}

bool ThreadHandle::suspend() const
{
    if (!control || control != selfControl) {
        logError("A thread can only suspend itself\n");
        return false;
    }
    control->park();
    return true;
}

bool ThreadHandle::join() const
{
    if (!control || control == selfControl)
        return false;
    std::lock_guard<std::mutex> guard(control->joinLock);
    if (control->thread.joinable())
        control->thread.join();
    return control->done.load(std::memory_order_acquire);
}

bool ThreadHandle::finished() const { return control && control->done.load(std::memory_order_acquire); }

bool ThreadHandle::isCurrentThread() const { return control && control == selfControl; }

int ThreadHandle::priorityLevel() const { return control ? control->priority.load() : -1; }

ThreadHandle& startThread(std::function<void()> body, ThreadHandle& slot, bool runNow)
{
    auto control = std::make_shared<ThreadControl>();
    // The slot names the thread before it starts, so a body that parks itself through the slot at once finds
    // itself there (filled afterwards, the slot was still empty or named the former thread when a quick body read
    // it: the suspend was refused and the body ran on unparked).
    std::shared_ptr<ThreadControl> former = std::exchange(slot.control, control);
    try {
        control->thread = std::thread(runThread, control, std::move(body), runNow);
    } catch (const std::system_error& e) {
        logError("A thread could not be started: %s\n", e.what());
        slot.control = std::move(former);
    }
    return slot;
}

ThreadHandle& startThread(void* argument, ThreadEntry entry, ThreadHandle& slot, bool runNow)
{
    return startThread([argument, entry] { entry(argument); }, slot, runNow);
}

ThreadHandle& currentThreadHandle(ThreadHandle& slot)
{
    slot.control = callerControl();
    return slot;
}

void setThreadPriorityLevel(int level, ThreadHandle& slot)
{
    if (slot.control && level >= 0 && level <= 6)
        slot.control->priority.store(level);
}
