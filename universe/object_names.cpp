// Object names under their process-wide lock.
#include "universe/object_names.h"

#include "universe/generic_object.h"
#include "universe/universe_state.h"

std::wstring readObjectName(const generic_object& object)
{
    // The returned copy is made before the guard lets go, so no storeObjectName call can replace
    // the string meanwhile.
    RWLockGuard hold(universeState.objectNamesLock, false);
    return object.name;
}

void storeObjectName(generic_object& object, std::wstring name)
{
    // Exclusive, since readers may be copying the old string.
    RWLockGuard hold(universeState.objectNamesLock, true);
    object.name = std::move(name);
}
