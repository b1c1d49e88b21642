// The system lock protocol over each system's re-entrant Mutex and the thread's home-system bookkeeping.
#include "foundation/system_lock.h"

#include <chrono>
#include <thread>
#include <utility>

#include "foundation/foundation_state.h"
#include "foundation/internal/spin_then_sleep.h"
#include "foundation/object_systems_lock.h"

#include "foundation/thread_data.h"

namespace {
bool isForeign(const ThreadData& d, const SystemLockable* system)
{
    return d.homeSystem && d.homeSystem != system;
}

// Before a foreign lock: the first one gives the home lock up entirely, remembering its depth.
void leaveHomeFor(SystemLockable* system)
{
    ThreadData& d = threadData();
    if (!isForeign(d, system))
        return;
    if (d.foreignLockCount++ == 0)
        d.savedHomeCount = d.homeSystem->lock.releaseAll();
}

// After a foreign lock is given back (or was not taken): the last one takes the home lock back at its old depth.
// This is the protocol's only blocking wait.
void returnHomeFrom(SystemLockable* system)
{
    ThreadData& d = threadData();
    if (!isForeign(d, system))
        return;
    if (--d.foreignLockCount == 0) {
        d.homeSystem->lock.relock(d.savedHomeCount);
        d.savedHomeCount = 0;
    }
}
}

void lockSystem(SystemLockable* system, bool urgent)
{
    if (foundationState.singleThreaded || !system)
        return;
    leaveHomeFor(system);
    system->lockWaiters.fetch_add(1);
    if (urgent)
        system->urgentWaiters.fetch_add(1);
    system->lock.lock();
    if (urgent)
        system->urgentWaiters.fetch_sub(1);
    system->lockWaiters.fetch_sub(1);
}

bool tryLockSystem(SystemLockable* system)
{
    if (foundationState.singleThreaded || !system)
        return true;
    leaveHomeFor(system);
    if (system->lock.tryLock())
        return true;
    returnHomeFrom(system);
    return false;
}

void unlockSystem(SystemLockable* system)
{
    if (foundationState.singleThreaded || !system)
        return;
    system->lock.unlock();
    returnHomeFrom(system);
}

void lockSystemPair(SystemLockable* a, SystemLockable* b)
{
    if (!a || !b || a == b) {
        lockSystem(a ? a : b, false);
        return;
    }
    if (b->lockOrderUID() < a->lockOrderUID())
        std::swap(a, b);
    lockSystem(a, false);
    lockSystem(b, false);
}

namespace {
SystemLockable* systemOf(const SystemResident* object) { return object ? object->enclosingSystem() : nullptr; }

void unlockSystemPair(SystemLockable* a, SystemLockable* b)
{
    unlockSystem(a);
    if (b != a)
        unlockSystem(b);
}
}

LockedSystems lockSystemsOf(const SystemResident* a, const SystemResident* b)
{
    if (!a && !b)
        return {};
    for (;;) {
        SystemLockable* systemA = systemOf(a);
        SystemLockable* systemB = systemOf(b);
        lockSystemPair(systemA, systemB);
        // An object may have moved to another system while we waited: the locks we hold would not cover it.
        if (systemOf(a) == systemA && systemOf(b) == systemB)
            return {systemA, systemB};
        unlockSystemPair(systemA, systemB);
    }
}

// The objects may have moved since (the caller's own work, or a hand-over): what was taken is what goes back.
void unlockSystems(const LockedSystems& locked)
{
    unlockSystemPair(locked.first, locked.second);
}

bool SystemLockHandOver::afterObject(bool moreRemain)
{
    --budget;
    if (foundationState.singleThreaded || !moreRemain || system.lockWaiters.load() == 0)
        return false;
    if (budget > 0 && system.urgentWaiters.load() == 0)
        return false;
    budget = budgetSize;
    // The lock is not fair: a bare unlock and lock again hands it to nobody, since the ticking thread takes it back
    // before a sleeping waiter wakes. So wait (briefly) until a waiter has taken it; one that has counts itself out.
    // A waiter asleep in the lock is woken by the unlock and needs some microseconds to run: spin that long, then
    // look every 50 microseconds asleep, rather than yielding in a loop beside it.
    const int waiting = system.lockWaiters.load();
    system.lock.unlock();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    for (int i = 0; i < lockwait::spinTries && system.lockWaiters.load() >= waiting; ++i)
        lockwait::cpuRelax();
    while (system.lockWaiters.load() >= waiting && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    system.lock.lock();
    return true;
}
