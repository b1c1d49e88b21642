// The helpers the natives of `Object` share.
#include "script_universe/internal/object_natives.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/text_convert.h"
#include "script/script_string.h"
#include "universe/network_link.h"
#include "universe/solar_system.h"

// Exactly one pointer is set: the system if systemLockOf names one, otherwise the object. The
// second initializer reads the first member, so system must stay declared before object.
HeldStateLock::HeldStateLock(generic_object* target)
    : system(systemLockOf(target)), object(system ? nullptr : target)
{
    if (system)
        lockSystem(system, false);
    else
        object->lock();
}

HeldStateLock::~HeldStateLock()
{
    // Uses the remembered choice and does not ask systemLockOf again, so the lock released is the
    // one taken.
    if (system)
        unlockSystem(system);
    else
        object->unlock();
}

bool isNetworkHost() { return networkLink->isServer(); }

bool isOwnObject(const generic_object* object)
{
    const empire* active = getActiveEmpire();
    // Without the first test, an object with no owner would count as own whenever no empire is
    // active.
    return active && object->getOwner() == active;
}

bool isVisibleToActiveEmpire(const generic_object* object)
{
    const empire* active = getActiveEmpire();
    if (!active)
        return false;
    const int kind = object->getKind();
    // The kind must be tested first, since the static_cast checks nothing.
    if (kind == kindSystem || kind == kindGalaxy)
        return static_cast<const solarSystem*>(object)->isSystemVisibleTo(active);
    return object->isVisibleTo(active);
}

ScriptString* newScriptString(const std::wstring& text) { return new ScriptString(text); }

const std::wstring& lookupName(const ScriptString& text)
{
    // One buffer per thread: the next call on the same thread overwrites the text behind an
    // earlier result.
    thread_local std::wstring buffer;
    assignFromUtf16(buffer, text.units());
    return buffer;
}
