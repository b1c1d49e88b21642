// A processing thread's hold of the system or cell it ticks, given back however the tick ends.
#pragma once
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"

// Takes over the lock the caller has just taken (by lock or tryLock) and makes the system the thread's home for
// the tick; the end of the scope gives the lock back and the home becomes `after`. An exception from a tick (an
// allocation, a hook) then leaves no system locked for ever, which would hang every thread that waits for it.
class HomeSystemHold {
public:
    HomeSystemHold(SystemLockable& system, SystemLockable* after)
        : thread(threadData()), held(system), restored(after)
    {
        thread.homeSystem = &system;
    }
    ~HomeSystemHold()
    {
        thread.homeSystem = restored;
        held.lock.unlock();
    }
    HomeSystemHold(const HomeSystemHold&) = delete;
    HomeSystemHold& operator=(const HomeSystemHold&) = delete;

private:
    ThreadData& thread;
    SystemLockable& held;
    SystemLockable* restored;
};
