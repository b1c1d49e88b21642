// Object names: one process-wide lock guards the `name` of every universe object.
#pragma once
#include <string>

#include "foundation/rwlock.h"

class generic_object;

// The lock is universeState.objectNamesLock (universe/universe_state.h).

// A copy of the name, read under the lock.
std::wstring readObjectName(const generic_object& object);
// Replaces the name under the lock (for writing); the caller holds the object's lock.
void storeObjectName(generic_object& object, std::wstring name);
