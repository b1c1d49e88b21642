// The system lock protocol: home-system hand-over, pair order, hand-over inside a long tick, single-threaded mode.
#pragma once
#include <atomic>

#include "foundation/mutex.h"

// What carries a system lock: every solar system, and the galaxy. The simulation of the system and every change
// to an object in it from another thread happen under `lock`.
class SystemLockable {
public:
    SystemLockable() = default;
    SystemLockable(const SystemLockable&) = delete;
    SystemLockable& operator=(const SystemLockable&) = delete;

    // The object UID: of two systems, the one with the lower UID is always locked first.
    virtual unsigned lockOrderUID() const = 0;

    Mutex lock;
    std::atomic<int> lockWaiters{0};   // threads waiting for or about to take the lock
    std::atomic<int> urgentWaiters{0}; // those of them that asked for a hand-over after the current object

protected:
    ~SystemLockable() = default;
};

// An object that lies in a system (or the galaxy), directly or through its parent and container chain.
class SystemResident {
public:
    // The system or galaxy that encloses the object now; null when there is none. Changes when the object moves.
    virtual SystemLockable* enclosingSystem() const = 0;

protected:
    ~SystemResident() = default;
};

// Takes the system's lock for the calling thread (null: nothing). A processing thread first gives up its home
// system's lock entirely while it holds any other system's, so it never waits while holding its home lock.
// Urgent callers (those that must not wait long) make the ticking thread hand the lock over after its current object.
void lockSystem(SystemLockable* system, bool urgent);
// Takes the lock only if it is free now. True when taken, when locking is off or when the system is null.
bool tryLockSystem(SystemLockable* system);
// Gives one hold back; the last foreign hold of a processing thread takes its home lock back at the old depth.
void unlockSystem(SystemLockable* system);

// Locks two systems, lower UID first, so two threads never take a pair in opposite order; either may be null,
// and the same system twice is locked once.
void lockSystemPair(SystemLockable* a, SystemLockable* b);

// The thread that ticks a system (holding its lock) lets waiting threads in between objects: after 100 objects
// when someone waits, after the current object when someone waits urgently.
class SystemLockHandOver {
public:
    // `objects` is the budget between hand-overs to ordinary waiters (the galaxy's tick uses 50).
    explicit SystemLockHandOver(SystemLockable& ticked, int objects = objectBudget)
        : system(ticked), budgetSize(objects), budget(objects)
    {
    }

    // Call after each object; `moreRemain` says whether objects of this tick follow. True when the lock was
    // handed over (left once, a short wait, taken again): data read from the system before may have changed.
    bool afterObject(bool moreRemain);

    static constexpr int objectBudget = 100;

private:
    SystemLockable& system;
    int budgetSize;
    int budget;
};

// Holds a system's lock for a scope (null: nothing), so that it is given back however the scope is left, also by
// an exception from a call made under it (a maker a script supplied, an allocation).
class SystemLockGuard {
public:
    explicit SystemLockGuard(SystemLockable* system, bool urgent = false) : held(system) { lockSystem(system, urgent); }
    ~SystemLockGuard() { unlockSystem(held); }
    SystemLockGuard(const SystemLockGuard&) = delete;
    SystemLockGuard& operator=(const SystemLockGuard&) = delete;

private:
    SystemLockable* held;
};
