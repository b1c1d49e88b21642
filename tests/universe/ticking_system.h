// A test thread standing in for a processing thread in the middle of a tick: it holds the system's (or deep-space
// cell's) lock as its home system, so that objects there are its to change and every other object is another
// thread's.
#pragma once
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"

namespace qvtest {

class TickingSystem {
public:
    explicit TickingSystem(SystemLockable& ticked) : system(ticked)
    {
        system.lock.lock();
        threadData().homeSystem = &system;
    }
    ~TickingSystem()
    {
        threadData().homeSystem = nullptr;
        system.lock.unlock();
    }
    TickingSystem(const TickingSystem&) = delete;
    TickingSystem& operator=(const TickingSystem&) = delete;

private:
    SystemLockable& system;
};

} // namespace qvtest
