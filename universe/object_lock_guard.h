// Holding an object's lock for a scope.
#pragma once

#include "foundation/system_lock.h"

class generic_object;

// Takes the object's lock (that of the system it lies in, or its carrier's) and gives it back when the scope is
// left, also by an exception. The system it took is remembered, so that the lock is given back even when the
// object leaves that system meanwhile (killing it does).
class ObjectLockGuard {
public:
    explicit ObjectLockGuard(generic_object& object);
    ~ObjectLockGuard();
    ObjectLockGuard(const ObjectLockGuard&) = delete;
    ObjectLockGuard& operator=(const ObjectLockGuard&) = delete;

private:
    generic_object& object;
    SystemLockable* system; // null when the lock is the carrier's, given back through the object
};
