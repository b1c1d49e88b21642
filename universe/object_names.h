// Object names: one process-wide lock guards the `name` of every universe object.
#pragma once
#include <string>

#include "foundation/rwlock.h"

class generic_object;

// Readers take it for reading without the object's lock; a rename takes the object's lock first, then this one for
// writing. Makers that name an object before any other thread can see it need neither.
extern RWLock objectNamesLock;

// A copy of the name, read under the lock.
std::wstring readObjectName(const generic_object& object);
// Replaces the name under the lock (for writing); the caller holds the object's lock.
void storeObjectName(generic_object& object, std::wstring name);
