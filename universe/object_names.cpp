// Object names under their process-wide lock.
#include "universe/object_names.h"

#include "universe/generic_object.h"

RWLock objectNamesLock;

std::wstring readObjectName(const generic_object& object)
{
    RWLockGuard hold(objectNamesLock, false);
    return object.name;
}

void storeObjectName(generic_object& object, std::wstring name)
{
    RWLockGuard hold(objectNamesLock, true);
    object.name = std::move(name);
}
