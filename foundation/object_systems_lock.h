// Holding the systems of two objects together, and giving back exactly what was taken.
#pragma once

#include "foundation/system_lock.h"

// The systems that lockSystemsOf took (either may be null; the same system twice is held once).
struct LockedSystems {
    SystemLockable* first = nullptr;
    SystemLockable* second = nullptr;
};

// Locks the enclosing systems of two objects (either may be null) in the pair order, retrying when one moves
// meanwhile.
[[nodiscard]] LockedSystems lockSystemsOf(const SystemResident* a, const SystemResident* b);
// Gives back exactly what lockSystemsOf took, wherever the objects have moved since (the holder itself may have
// moved one to another system).
void unlockSystems(const LockedSystems& locked);

// Holds the enclosing systems of two objects for a scope (see lockSystemsOf).
class ObjectSystemsGuard {
public:
    ObjectSystemsGuard(const SystemResident* a, const SystemResident* b) : held(lockSystemsOf(a, b)) {}
    ~ObjectSystemsGuard() { unlockSystems(held); }
    ObjectSystemsGuard(const ObjectSystemsGuard&) = delete;
    ObjectSystemsGuard& operator=(const ObjectSystemsGuard&) = delete;

private:
    LockedSystems held;
};
