// The render-group thread: parked on its permit, woken once per full galaxy update for its list.
#include "render/objects/render_group_thread.h"

#include <atomic>

#include "app/app_state.h"
#include "foundation/threads.h"
#include "render/objects/render_group.h"

namespace {

struct GroupThread {
    ThreadHandle handle;
    ThreadHandle waiter; // the main thread, parked while the list runs
    // Handed over before each resume and taken by the thread: a wake-up with nothing handed over (the start's own
    // permit, or one an earlier round left) finds it empty and parks again, and no round's list is run twice.
    std::atomic<const std::vector<renderGroup*>*> list{nullptr};
    renderGroup* galaxy = nullptr; // handed over with the list (published by its store)
    std::atomic<bool> done{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> sharing{false}; // while both halves run
};
GroupThread worker;
std::atomic<unsigned long> threadUpdates{0};

void runList(const std::vector<renderGroup*>& groups, renderGroup* galaxy = nullptr)
{
    for (renderGroup* group : groups)
        group->updateFromThread();
    if (galaxy)
        galaxy->updateDeepSpaceFromThread();
}

// The permit makes a resume that comes before the thread parks count: the thread then runs its list at once.
void threadBody()
{
    for (;;) {
        worker.handle.suspend();
        if (worker.stopping.load(std::memory_order_acquire))
            return;
        const std::vector<renderGroup*>* list = worker.list.exchange(nullptr, std::memory_order_acq_rel);
        if (!list)
            continue;
        runList(*list, worker.galaxy);
        threadUpdates.fetch_add(list->size(), std::memory_order_relaxed);
        worker.done.store(true, std::memory_order_release);
        worker.waiter.resume();
    }
}

void ensureStarted()
{
    if (!worker.handle.empty())
        return;
    currentThreadHandle(worker.waiter);
    worker.stopping.store(false, std::memory_order_relaxed);
    startThread([] { threadBody(); }, worker.handle, true);
    setThreadPriorityLevel(6, worker.handle);
}

} // namespace

void updateGroupsBesideThread(const std::vector<renderGroup*>& groups, const std::vector<renderGroup*>& ownHalf,
                              renderGroup* galaxy)
{
    ensureStarted();
    if (worker.handle.empty()) { // the thread could not start: the main thread does both halves
        runList(groups, galaxy);
        runList(ownHalf);
        return;
    }
    worker.sharing.store(true, std::memory_order_relaxed);
    worker.done.store(false, std::memory_order_release);
    worker.galaxy = galaxy;
    worker.list.store(&groups, std::memory_order_release);
    worker.handle.resume();
    runList(ownHalf);
    // Parked rather than spinning: the wait costs the main thread no processor time. A permit left by an earlier
    // round only wakes it once more to look at the flag.
    while (!worker.done.load(std::memory_order_acquire))
        worker.waiter.suspend();
    worker.sharing.store(false, std::memory_order_relaxed);
}

unsigned long renderGroupThreadUpdates() { return threadUpdates.load(std::memory_order_relaxed); }

ChildrenLock::ChildrenLock()
{
    if (worker.sharing.load(std::memory_order_relaxed))
        appState.renderLock.lockBlocking();
    else
        appState.renderLock.lock();
}

ChildrenLock::~ChildrenLock() { appState.renderLock.unlock(); }

void stopRenderGroupThread()
{
    if (worker.handle.empty())
        return;
    worker.stopping.store(true, std::memory_order_release);
    worker.handle.resume();
    worker.handle.join();
    worker.handle.close();
    worker.waiter.close();
}
