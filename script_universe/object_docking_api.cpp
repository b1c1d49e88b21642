// `Object`'s cargo and ship bay, the objects docked in it, and its rally point; the client engine's forms show only
// the active empire's objects and ask the server for every change.
#include "script_universe/internal/object_api.h"

#include "empire/empire_registry.h"
#include "script/script_exception.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/object_operations.h"
#include "script_universe/internal/outgoing_command.h"
#include "script_universe/object_commands.h"
#include "script_universe/queue_commands.h"
#include "universe/docking.h"

using namespace AngelScript;

namespace {

// Gives scripts an object's cargo and bay figures, undocks what it carries and sets its rally
// point. The server natives read and undock directly, but a rally point is set by submitting a
// `RallyPointCommand` on either engine. The client natives test `isOwnObject` first, then reuse
// the server's reader or submit a command; a foreign object yields zeros, null or no action.
// `registerObjectDocking` binds each pair of natives to one declaration, so scripts are written
// alike for both engines.
void getCargoVals(const generic_object* object, float& used, float& capacity)
{
    used = object->cargoUsed;
    capacity = object->cargoCapacity;
}

void getShipBayVals(const generic_object* object, float& used, float& capacity)
{
    used = object->bayUsed;
    capacity = object->bayCapacity;
}

void undockAll(generic_object* object)
{
    guardNative([&] {
        // The lock lives inside the guarded lambda, so it is given back before control returns to
        // `guardNative`, also when the undocking throws.
        HeldObjectLock hold(object);
        // False lets the undocked objects keep their automatic docking orders; `forceUndockAll`
        // differs only in passing true.
        undockEverything(*object, false);
    });
}

void forceUndockAll(generic_object* object)
{
    guardNative([&] {
        HeldObjectLock hold(object);
        undockEverything(*object, true);
    });
}

void undock(generic_object* object, generic_object* docked)
{
    if (!docked)
        return;
    guardNative([&] {
        HeldObjectLock hold(object);
        // Asked under the lock, together with the undocking. An object docked elsewhere, or not at
        // all, is left alone.
        if (docked->getContainer() == object)
            undockObject(object, docked);
    });
}

generic_object* getRally(const generic_object* object) { return object->getRally(); }

// Tells objects with a rally point of their own from systems, which only pass one on to their
// planets.
bool hasRally(const generic_object* object)
{
    const int kind = object->getKind();
    return kind == kindPlanet || kind == kindHulled;
}

void setOwnRally(generic_object& object, generic_object* rally)
{
    // A null `rally` travels as UID 0, since the command names objects by UID.
    submit(RallyPointCommand(object.getUID(), rally ? rally->getUID() : 0));
}

// A system hands the rally point to each of the active empire's living planets in it, under its own lock.
void setSystemRally(generic_object& system, generic_object* rally)
{
    const empire* active = getActiveEmpire();
    HeldStateLock hold(&system);
    // Each match submits its own command: of five planets, three of them valid and the active
    // empire's, three get one. The test of `active` keeps a planet with a null owner from matching
    // when there is no active empire.
    for (generic_object* child : system.getChildren())
        if (child->getKind() == kindPlanet && child->isValid() && active && child->getOwner() == active)
            setOwnRally(*child, rally);
}

void setRally(generic_object* object, generic_object* rally)
{
    guardNative([&] {
        // An object that is neither a planet, a hulled object nor a system is passed over without
        // an error.
        if (hasRally(object))
            setOwnRally(*object, rally);
        else if (systemLockOf(object))
            setSystemRally(*object, rally);
    });
}

// --- The client engine.

void clientGetCargoVals(const generic_object* object, float& used, float& capacity)
{
    // Cleared before the ownership test, so the script's out values are defined for a foreign
    // object too.
    used = capacity = 0;
    if (isOwnObject(object))
        getCargoVals(object, used, capacity);
}

void clientGetShipBayVals(const generic_object* object, float& used, float& capacity)
{
    used = capacity = 0;
    if (isOwnObject(object))
        getShipBayVals(object, used, capacity);
}

// The client engine's forms are the active empire's commands: a network client's undock everything on the host
// (which always drops the docking orders) and at once in its replica; one object undocks only on the host.
void clientUndock(generic_object* object, bool dropAutoDock)
{
    if (isOwnObject(object))
        guardNative([&] { submit(UndockAllCommand(object->getUID(), dropAutoDock)); });
}

void clientUndockAll(generic_object* object) { clientUndock(object, false); }
void clientForceUndockAll(generic_object* object) { clientUndock(object, true); }

void clientUndockOne(generic_object* object, generic_object* docked)
{
    // Null is ruled out first because the command needs the docked object's UID. Whether it is
    // docked at this carrier is left to `undockOne` when the command is applied.
    if (docked && isOwnObject(object))
        guardNative([&] { submit(UndockOneCommand(object->getUID(), docked->getUID())); });
}

// A script sees a foreign object as one without a rally point.
generic_object* clientGetRally(const generic_object* object) { return isOwnObject(object) ? object->getRally() : nullptr; }

void clientSetRally(generic_object* object, generic_object* rally)
{
    // A system passes without the ownership test, because `setSystemRally` picks out the active
    // empire's planets itself.
    if (!systemLockOf(object) && !isOwnObject(object))
        return;
    setRally(object, rally);
}

} // namespace

void registerObjectDocking(const UniverseRegistrar& r)
{
    // `asFUNCTION` drops the native's type, so the compiler does not check it against the
    // declaration: a changed signature must be changed in both natives and the text. With `@+` the
    // engine does the reference counting for handles, so the natives neither add nor release
    // references. The client's `undock` is `clientUndockOne`; `clientUndock` is the helper behind
    // the two that undock everything.
    r.methods("Object", {
                            clientVariant("void getCargoVals(float &out, float &out) const", asFUNCTION(getCargoVals),
                                          asFUNCTION(clientGetCargoVals)),
                            clientVariant("void getShipBayVals(float &out, float &out) const",
                                          asFUNCTION(getShipBayVals), asFUNCTION(clientGetShipBayVals)),
                            clientVariant("void undockAll()", asFUNCTION(undockAll), asFUNCTION(clientUndockAll)),
                            clientVariant("void forceUndockAll()", asFUNCTION(forceUndockAll),
                                          asFUNCTION(clientForceUndockAll)),
                            clientVariant("void undock(Object@+)", asFUNCTION(undock), asFUNCTION(clientUndockOne)),
                            clientVariant("Object@+ getRally() const", asFUNCTION(getRally),
                                          asFUNCTION(clientGetRally)),
                            clientVariant("void setRally(Object@+) const", asFUNCTION(setRally),
                                          asFUNCTION(clientSetRally)),
                        });
}
