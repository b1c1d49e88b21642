// The ordered system locks of scoped views: per thread, the systems its views hold, and the back-off that keeps
// their order by UID.
#include "script_universe/internal/view_locks.h"

#include <algorithm>
#include <vector>

#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"

namespace {

struct ViewHold {
    SystemLockable* system;
    ViewLockHolder* view;
};

// Only ever touched by its own thread. Scripts hold a handful of views at a time, so the storage stays small and
// is reused.
thread_local std::vector<ViewHold> heldByViews;

// The thread's home system is not ours to give up: the lock protocol already leaves it before any foreign wait.
bool mustWaitBehind(const ViewHold& hold, const SystemLockable* wanted)
{
    return hold.system != wanted && hold.system != threadData().homeSystem &&
           hold.system->lockOrderUID() > wanted->lockOrderUID();
}

struct Released {
    SystemLockable* system;
    int depth;
};

// Whether only views hold the system on this thread: a native further up the stack that holds it too (and a script
// hook it runs prepared the view) relies on it staying held, so such a system is not given up.
bool heldByViewsAlone(SystemLockable* system)
{
    const auto views = std::count_if(heldByViews.begin(), heldByViews.end(),
                                     [&](const ViewHold& hold) { return hold.system == system; });
    return system->lock.depthOfCurrentThread() == views;
}

// Gives every hold of the higher systems back, lowest first.
std::vector<Released> releaseHigher(const SystemLockable* wanted)
{
    std::vector<Released> released;
    for (const ViewHold& hold : heldByViews)
        if (mustWaitBehind(hold, wanted) &&
            std::none_of(released.begin(), released.end(), [&](const Released& r) { return r.system == hold.system; }) &&
            heldByViewsAlone(hold.system))
            released.push_back({hold.system, 0});
    std::sort(released.begin(), released.end(), [](const Released& a, const Released& b) {
        return a.system->lockOrderUID() < b.system->lockOrderUID();
    });
    for (Released& r : released)
        r.depth = r.system->lock.releaseAll();
    return released;
}

// Takes the given-up systems back at their old depths, in UID order, then lets their views read again.
void retake(const std::vector<Released>& released)
{
    for (const Released& r : released) {
        r.system->lockWaiters.fetch_add(1); // so that its ticking thread hands it over between objects
        r.system->lock.relock(r.depth);
        r.system->lockWaiters.fetch_sub(1);
    }
    for (const ViewHold& hold : heldByViews)
        if (std::any_of(released.begin(), released.end(), [&](const Released& r) { return r.system == hold.system; }))
            hold.view->relocked();
}

} // namespace

void takeViewLock(SystemLockable* system, bool urgent, ViewLockHolder* view)
{
    if (foundationState.singleThreaded || !system)
        return;
    const bool outOfOrder = std::any_of(heldByViews.begin(), heldByViews.end(),
                                        [&](const ViewHold& hold) { return mustWaitBehind(hold, system); });
    if (!outOfOrder) {
        lockSystem(system, urgent);
    } else if (!tryLockSystem(system)) {
        const std::vector<Released> released = releaseHigher(system);
        lockSystem(system, urgent);
        retake(released);
    }
    heldByViews.push_back({system, view});
}

void giveViewLock(SystemLockable* system, ViewLockHolder* view)
{
    if (foundationState.singleThreaded || !system)
        return;
    const auto at = std::find_if(heldByViews.rbegin(), heldByViews.rend(), [&](const ViewHold& hold) {
        return hold.system == system && hold.view == view;
    });
    if (at != heldByViews.rend())
        heldByViews.erase(std::next(at).base());
    unlockSystem(system);
}
