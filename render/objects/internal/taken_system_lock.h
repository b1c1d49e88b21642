// A system's lock that a render group's update has already taken (tried, or waited for after skips), given back
// however the scope is left.
#pragma once
#include "foundation/system_lock.h"

class TakenSystemLock {
public:
    explicit TakenSystemLock(SystemLockable* taken) : system(taken) {}
    ~TakenSystemLock() { unlockSystem(system); }
    TakenSystemLock(const TakenSystemLock&) = delete;
    TakenSystemLock& operator=(const TakenSystemLock&) = delete;

private:
    SystemLockable* system;
};
