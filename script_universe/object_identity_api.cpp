// `Object`'s identity: validity, name, link, mass and owner, the flag word and the requests of destruction and
// reparenting, under-attack, repair and damage.
#include "script_universe/internal/object_api.h"

#include "empire/empire.h"
#include "universe/effect_event.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/object_commands.h"
#include "universe/design_link.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_names.h"

using namespace AngelScript;

namespace {

bool isValid(const generic_object* object) { return object->isValid(); }

// Names are read under the name lock only: a rename holds the object's lock as well.
ScriptString* getName(const generic_object* object)
{
    // The name comes back as a new script string, so what the script holds stays the same when the
    // object is renamed later.
    return guardNative<ScriptString*>(nullptr, [&] { return newScriptString(readObjectName(*object)); });
}

void setName(generic_object* object, const ScriptString& name)
{
    // Only a length of zero is refused, and the old name then stays. The test comes before the
    // command is built, so a refused name never reaches submit.
    if (name.length() == 0) {
        setScriptException("Empty strings are not valid object names");
        return;
    }
    // The command carries the UID and the wide text, not the object pointer. This native takes no
    // lock of its own and writes no name itself.
    guardNative([&] { submit(RenameCommand(object->getUID(), name.wide())); });
}

ScriptString* makeLink(const generic_object* object)
{
    return guardNative<ScriptString*>(nullptr, [&] {
        // UID 42 gives "#link:o42#". The hashes mark the link off from the text around it, which
        // is why renameObject escapes the hashes of a name before it is stored.
        return newScriptString(L"#link:o" + std::to_wstring(object->getUID()) + L"#");
    });
}

float getMass(const generic_object* object) { return float(object->getTotalMass()); }
empire* getOwner(const generic_object* object) { return object->getOwner(); }

void setOwner(generic_object* object, empire* owner)
{
    guardNative([&] {
        // The lock belongs to the lambda, so if setOwner throws, unwinding gives it up before the
        // exception gets to guardNative.
        HeldObjectLock hold(object);
        object->setOwner(owner);
    });
}

bool isVisibleTo(const generic_object* object, const empire* viewer) { return object->isVisibleTo(viewer); }

// Adds no reference: the "@+" in both script declarations makes the engine take one for the
// returned handle. An addRef here would leave one that nobody releases.
generic_object* getParent(const generic_object* object) { return object->getParent(); }

// Any of the bits, read whole; the setting bits reach the sign bit of the script's value.
bool getFlag(const generic_object* object, int bits) { return (object->getFlags() & unsigned(bits)) != 0; }
// The mask may name several bits, and all of them go to the object in one call with the same
// value.
void setFlag(generic_object* object, int bits, bool on) { object->setFlag(unsigned(bits), on); }
bool getGlobalVisibility(const generic_object* object) { return object->getFlag(objGlobalVisibility); }
void setGlobalVisibility(generic_object* object, bool on) { object->setFlag(objGlobalVisibility, on); }
void destroy(generic_object* object) { object->queueDestroy(false); }
void destroySilently(generic_object* object, bool silent) { object->queueDestroy(silent); }
// Only the request is made here, as one bit of the flag word; the script must not count on a new
// parent when the call returns.
void reparent(generic_object* object) { object->setFlag(objForceReparent, true); }
// The object's clock moves with its tick, on its system's thread.
bool isUnderAttack(const generic_object* object)
{
    // The script method is const, but locking needs a mutable object. The cast serves the lock
    // alone; the object's state is only read.
    HeldObjectLock hold(const_cast<generic_object*>(object));
    return object->isUnderAttack();
}

void setUnderAttack(generic_object* object)
{
    HeldObjectLock hold(object);
    object->setUnderAttack(true);
}

// Planets and ships repair by their own rules; other objects have nothing to repair.
void repair(generic_object* object, float amount)
{
    guardNative([&] {
        HeldObjectLock hold(object);
        // The order of the tests decides: an object that were both would be repaired as a planet
        // only. An object that is neither falls through, with no script exception.
        if (auto* planet = dynamic_cast<objHabitation*>(object))
            planet->repair(amount);
        else if (auto* ship = dynamic_cast<objHulled*>(object))
            ship->repair(amount);
    });
}

// The source handle is the native's to release; the event holds its own references meanwhile.
void damageWithFlags(generic_object* object, generic_object* source, float amount, unsigned flags)
{
    // Declared before the null test and outside the lambda, so the source is released on every
    // path, and only after the event and the object's lock are gone.
    ScriptHandle release(source);
    if (!source) {
        setScriptException("Null Object@ when damaging an object");
        return;
    }
    guardNative([&] {
        HeldObjectLock hold(object);
        // Created after the lock and so destroyed before it: the event gives up its references
        // while the object is still locked.
        ScopedEvent event(source, object, amount);
        // Without an event there is no damage and no script exception. The flags are set before
        // the call because damage reads the event as it stands then.
        if (EffectEvent* hit = event.get()) {
            hit->flags = flags;
            object->damage(*hit);
        }
    });
}

void damage(generic_object* object, generic_object* source, float amount)
{
    // Passes the source handle on along with the duty to release it. A release here as well would
    // drop a reference this call does not own. The shorter script form means flags of 0.
    damageWithFlags(object, source, amount, 0);
}

// The client engine's flag change: a command, of setting bits only (anything else does nothing).
void clientSetFlag(generic_object* object, int bits, bool on)
{
    const ObjectFlagCommand command(object->getUID(), unsigned(bits), on);
    // The test is made on the finished command, so the command's own rule decides which bits pass.
    // A refused one is dropped without a script exception.
    if (command.settingsOnly())
        guardNative([&] { submit(command); });
}

} // namespace

void registerObjectIdentity(const UniverseRegistrar& r)
{
    // The two getParent declarations share one native: a const Object yields a const handle, a
    // mutable one a mutable handle. Empire and the string type must be known to the engine before
    // these declarations are parsed.
    r.methods("Object", {
                            onBoth("bool isValid() const", asFUNCTION(isValid)),
                            onBoth("string@ getName() const", asFUNCTION(getName)),
                            onBoth("void setName(const string &)", asFUNCTION(setName)),
                            onBoth("float getMass()", asFUNCTION(getMass)),
                            onBoth("Empire@ getOwner() const", asFUNCTION(getOwner)),
                            serverOnly("void setOwner(Empire@)", asFUNCTION(setOwner)),
                            onBoth("bool isVisibleTo(Empire@ emp) const", asFUNCTION(isVisibleTo)),
                            onBoth("const Object@+ getParent() const", asFUNCTION(getParent)),
                            onBoth("Object@+ getParent()", asFUNCTION(getParent)),
                        });
}

void registerObjectFlags(const UniverseRegistrar& r)
{
    // Script overloads such as destroy and damage lead to natives with different names, because
    // asFUNCTION needs a name that stands for one function. Script enums arrive as int, hence the
    // int parameter for ObjectFlag. In clientVariant the server's native comes first, the client's
    // second.
    r.methods("Object", {
                            onBoth("bool getFlag(ObjectFlag) const", asFUNCTION(getFlag)),
                            clientVariant("void setFlag(ObjectFlag, bool)", asFUNCTION(setFlag),
                                          asFUNCTION(clientSetFlag)),
                            serverOnly("bool getGlobalVisibility() const", asFUNCTION(getGlobalVisibility)),
                            serverOnly("void setGlobalVisibility(bool)", asFUNCTION(setGlobalVisibility)),
                            serverOnly("void destroy()", asFUNCTION(destroy)),
                            serverOnly("void destroy(bool)", asFUNCTION(destroySilently)),
                            serverOnly("void reparent()", asFUNCTION(reparent)),
                            onBoth("bool isUnderAttack() const", asFUNCTION(isUnderAttack)),
                            serverOnly("void setUnderAttack()", asFUNCTION(setUnderAttack)),
                            serverOnly("void repair(float)", asFUNCTION(repair)),
                            serverOnly("void damage(Object@, float)", asFUNCTION(damage)),
                            serverOnly("void damage(Object@, float, uint32)", asFUNCTION(damageWithFlags)),
                            onBoth("string@ makeLink() const", asFUNCTION(makeLink)),
                        });
}
