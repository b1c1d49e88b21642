// The ship types of the universe interface: `HulledObj` with its casts and members, the subsystem records
// `SysRef`, and the global `spawnShip`.
#include "app/app_state.h"
#include "app/session_state.h"
#include "design/effector.h"
#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/system_lock.h"
#include "foundation/text_convert.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/object_types.h"
#include "script_universe/object_commands.h"
#include "universe/design_link.h"
#include "universe/effect_event.h"
#include "universe/fake_mobile_mover.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/map_descriptions.h"
#include "universe/mobile_mover.h"
#include "universe/object_graphics.h"
#include "universe/object_makers.h"

using namespace AngelScript;
using irr::core::vector3df;

namespace {

const hull_list* getHull(const objHulled* ship) { return ship->getHull(); }
unsigned subSystemCount(const objHulled* ship) { return ship->getSubSystemCount(); }
// A record of a ship another processing thread ticks is read from a copy (see seenRecord); a copy given back names
// the record it was taken from.
SysRef* subSystemAt(objHulled* ship, unsigned index) { return seenRecord(ship, ship->getSubSystem(index)); }
// Walks the damaged subsystems one call at a time: each call passes the record the last one
// returned. That record may be a copy, so it is mapped back to the ship's own record before the
// ship searches on from it.
SysRef* damagedAfter(objHulled* ship, const SysRef* after)
{
    const SysRef* from = liveRecord(const_cast<SysRef*>(after));
    // The thread that ticks the ship gets the live record without taking the lock. Another thread
    // takes the lock below, so that the search and the copy made of its result belong to the same
    // state of the ship.
    if (ship->tickedByThisThread())
        return ship->getDamagedSystem(from);
    HeldObjectLock hold(ship);
    return seenRecord(ship, ship->getDamagedSystem(from));
}

// Effectors' progress values come from their definitions' progress functions; definitions without one add 0.
void getProgress(const objHulled* ship, SysRef* given, float& first, float& second)
{
    SysRef* ref = liveRecord(given);
    // A record refused here leaves both outputs as they came in, while a record of this ship that
    // has no effectors gives 0 and 0.
    if (!ref || !ref->effectorStates || ship->subsystemSlot(ref) < 0)
        return;
    first = second = 0;
    const subSystem* instance = ref->system;
    if (!instance || instance->effectors.empty())
        return;
    // The lock and the event both take a non-const object, although the script method is const.
    auto* held = const_cast<objHulled*>(ship);
    HeldObjectLock hold(held);
    EffectEvent event(held, 0.f, nullptr);
    event.setDest(ref);
    // `effectorStates` runs parallel to `effectors`, so one index serves both. Progress is summed,
    // not averaged: effectors at 2 of 5 and 1 of 10 give 3 and 15.
    for (size_t j = 0; j < instance->effectors.size(); ++j) {
        float current = 0, total = 0;
        effectorProgress(event, instance->effectors[j], ref->effectorStates[j], current, total);
        first += current;
        second += total;
    }
}

// The return value is read back from the event after the ship has handled it, so it is what
// `damageSystem` left there and not necessarily the `amount` passed in.
float damageWithFlags(objHulled* ship, SysRef* ref, generic_object* source, float amount, uint32_t flags)
{
    if (!source) {
        setScriptException("Null Object@ when damaging an object");
        return 0;
    }
    // The script hands over a reference with its plain `Object@`, and this gives it up on return.
    // It stands outside the guarded body, so the source is released only after the ship's lock is
    // let go. The null case above returns earlier because it has nothing to release.
    const ScriptHandle given(source);
    return guardNative(0.f, [&] {
        HeldObjectLock hold(ship);
        EffectEvent event(source, amount, ship);
        event.flags = flags;
        ship->damageSystem(event, liveRecord(ref));
        return event.damage;
    });
}
// It must not wrap `source` in a `ScriptHandle` of its own: the call below already gives up the
// script's one reference, and a second release would be one too many.
float damageSystem(objHulled* ship, SysRef* ref, generic_object* source, float amount)
{
    return damageWithFlags(ship, ref, source, amount, 0);
}

void repairSystem(objHulled* ship, SysRef* ref, float amount)
{
    guardNative([&] {
        HeldObjectLock hold(ship);
        // Mapping to the live record makes the repair land on the ship itself and not on a copy
        // given to the script.
        ship->repairSystem(amount, liveRecord(ref));
    });
}

void forceActivate(objHulled* ship)
{
    guardNative([&] {
        HeldObjectLock hold(ship);
        for (unsigned i = 0; i < ship->getSubSystemCount(); ++i) {
            SysRef& ref = *ship->getSubSystem(i);
            // Only disabled records are switched on. Those in any other state are passed over, so
            // this never runs `onConstruct`, unlike `activate`.
            if (ref.state != SS_Disabled)
                continue;
            // The state is set before the hook, so `onActivate` already finds the record active.
            ref.state = SS_Active;
            ref.system->onActivate(ship, ref);
        }
    });
}

// A record that is not this ship's would be another object's memory, or none: refused before it is touched.
SysRef* ownRecord(objHulled* ship, SysRef* given)
{
    SysRef* ref = liveRecord(given);
    if (ref && ship->subsystemSlot(ref) >= 0)
        return ref;
    // The script gets an exception here, and callers have only to return when they receive null.
    setScriptException("SysRef@ is null or not a subsystem of this ship");
    return nullptr;
}

void activate(objHulled* ship, SysRef* given)
{
    SysRef* ref = ownRecord(ship, given);
    if (!ref)
        return;
    guardNative([&] {
        HeldObjectLock hold(ship);
        // Read before the state is overwritten below, because it decides whether the subsystem has
        // to be constructed again.
        const bool destroyed = ref->isDestroyed();
        // A record that is already active is left alone, so its hooks do not run a second time.
        if (ref->isActive())
            return;
        ref->state = SS_Active;
        // A destroyed subsystem is constructed first and activated second; one that was merely
        // switched off skips this step.
        if (destroyed)
            ref->system->onConstruct(ship, *ref);
        ref->system->onActivate(ship, *ref);
    });
}

void deactivate(objHulled* ship, SysRef* given)
{
    SysRef* ref = ownRecord(ship, given);
    if (!ref)
        return;
    guardNative([&] {
        HeldObjectLock hold(ship);
        if (!ref->isActive())
            return;
        // The reverse of the order in `activate`: the hook runs while the record still counts as
        // active, and the state changes afterwards.
        ref->system->onDeactivate(ship, *ref);
        ref->state = SS_Disabled;
    });
}

void ceaseFire(objHulled* ship)
{
    HeldObjectLock hold(ship);
    ship->ceaseFire();
}

// The active empire's ships only; a network client's wait for the host's state.
void clientCeaseFire(objHulled* ship)
{
    if (isOwnObject(ship))
        guardNative([&] { submit(CeaseFireCommand(ship->getUID())); });
}

// Role code 4 is not military and 5 is; a ship without a hull is not military either.
bool isMilitary(const objHulled* ship) { return ship->getHull() && ship->getHull()->roleCode > 4; }

// The first record whose definition carries the tag, or null.
const SysRef* toolRecord(objHulled* ship, const std::wstring& tag)
{
    for (unsigned i = 0; i < ship->getSubSystemCount(); ++i) {
        const SysRef* ref = ship->getSubSystem(i);
        if (ref->system && ref->system->type->hasTag(tag))
            return ref;
    }
    return nullptr;
}

// Only the first record with the tag is asked, even if a later one would pass. Each of its
// effectors must accept the target, so a record without effectors gives true.
bool canUseToolOn(objHulled* ship, const ScriptString& tag, generic_object* target)
{
    return guardNative(false, [&] {
        const SysRef* ref = toolRecord(ship, tag.wide());
        if (!ref)
            return false;
        for (unsigned i = 0; i < ref->system->effectors.size(); ++i)
            if (!designLink->checkTargetConditions(ref->system, i, ship, target))
                return false;
        return true;
    });
}

bool willAutoUseToolOn(objHulled* ship, const ScriptString& tag, generic_object* target)
{
    return guardNative(false, [&] {
        const SysRef* ref = toolRecord(ship, tag.wide());
        // Without the check for no effectors the loop below would be skipped and the answer would
        // be true.
        if (!ref || ref->system->effectors.empty())
            return false;
        // A single weight of exactly 0 is a veto: weights 3 and 1 give true, 3 and 0 give false.
        for (unsigned i = 0; i < ref->system->effectors.size(); ++i)
            if (designLink->evaluateTargetWeight(ref->system, i, ship, target, false) == 0)
                return false;
        return true;
    });
}

float maxWeaponRange(const objHulled* ship) { return ship->getMaxRange(); }
float maxToolRange(const objHulled* ship, const ScriptString& tag)
{
    // An empty tag gives 0 without asking the ship.
    return tag.length() == 0 ? 0.f : guardNative(0.f, [&] { return ship->getMaxRange(tag.wide()); });
}

// Thrust exists only on a `MobileMover`. With another mover, or none, this reads 0 and `setThrust`
// does nothing.
float thrustOf(const objHulled* ship)
{
    const auto* mover = dynamic_cast<const MobileMover*>(ship->getMover());
    return mover ? mover->getThrust() : 0.f;
}
void setThrust(const objHulled* ship, float value)
{
    if (auto* mover = dynamic_cast<MobileMover*>(ship->getMover()))
        mover->setThrust(value);
}

// The three mover kinds keep their orbit differently, and the last two count only while the orbit
// is active. No reference is added, so the caller must hold the ship's lock while it uses the
// result.
generic_object* orbitCentre(const MoveHandler* mover)
{
    if (const auto* mobile = dynamic_cast<const MobileMover*>(mover))
        return mobile->getOrbitTarget();
    if (const auto* orbit = dynamic_cast<const OrbitOtherMover*>(mover))
        return orbit->active ? orbit->getCentre() : nullptr;
    if (const auto* fake = dynamic_cast<const FakeMobileMover*>(mover))
        return fake->getOrbit().active ? fake->getOrbit().getCentre() : nullptr;
    return nullptr;
}

objHabitation* inOrbitAround(objHulled* ship)
{
    HeldObjectLock hold(ship);
    auto* planet = dynamic_cast<objHabitation*>(orbitCentre(ship->getMover()));
    // The reference for the script's handle is added while the lock is still held. An orbit around
    // something other than an `objHabitation` gives null.
    if (planet)
        planet->addRef();
    return planet;
}

// A reference on the graphics object keeps it while the ship set is asked; the last release deletes it.
void getSpriteIcon(const objHulled* ship, ScriptString& name, unsigned& index)
{
    ObjectGraphics* graphics = ship->getGraphics();
    if (!graphics)
        return;
    graphics->grab();
    guardNative([&] {
        std::wstring bank;
        unsigned sprite = 0;
        // Local variables take the answer, so `name` and `index` change only when an icon was
        // found.
        if (graphics->meshSpriteIcon(bank, sprite)) {
            name.units() = toUtf16(bank);
            index = sprite;
        }
    });
    if (graphics->drop())
        graphics->destroy();
}

// The system's lock is held only while the game runs: while a map is made no processing thread runs.
objHulled* spawnShip(empire* owner, const hull_list* layout, generic_object* system, const vector3df& position)
{
    return guardNative<objHulled*>(nullptr, [&]() -> objHulled* {
        // A missing system or layout gives a null handle, not a script exception.
        if (!system || !layout)
            return nullptr;
        // While the game runs the system's thread walks its children: the ship joins them under the system's own
        // lock (the system object's lock would be its galaxy's), held by a guard, since making a ship allocates and
        // runs its creation hook, which may throw.
        const bool running = appState.galaxyLive.load(std::memory_order_acquire);
        SystemLockGuard hold(running ? systemLockOf(getEnclosingSystem(system)) : nullptr);
        Hull_Desc desc;
        desc.Position = position, desc.Owner = owner, desc.hull = layout;
        objHulled* ship = makeShipCore(desc, system);
        // This reference belongs to the handle the script receives, and it is taken before the
        // system's lock is released.
        if (ship)
            ship->addRef();
        return ship;
    });
}

} // namespace

// A `SysRef@` points into its ship's or planet's records and keeps nothing alive; its members come from the
// subsystem library.
void registerHulledObjType(const UniverseRegistrar& r)
{
    registerObjectSubtype<objHulled>(r, "HulledObj", "toHulledObj");
    r.type("SysRef", asOBJ_REF | asOBJ_NOCOUNT);
}

// Kept apart from the type registration because these declarations name types such as `Planet` and
// `System`, which must exist first.
void registerHulledObjMembers(const UniverseRegistrar& r)
{
    // The declarations must match the natives' ownership rules. With `Object@+` the engine handles
    // the reference itself, so `canUseToolOn` releases nothing; with plain `Object@` the native
    // must release it, as `damageWithFlags` does. `getDamagedSystem` uses one native for both
    // engines, but the client's scripts get a const record.
    r.methods("HulledObj",
              {onBoth("const HullLayout@ getHull() const", asFUNCTION(getHull)),
               onBoth("uint getSubSystemCount() const", asFUNCTION(subSystemCount)),
               onBoth("SysRef@ getSubSystem(uint) const", asFUNCTION(subSystemAt)),
               serverOnly("SysRef@ getDamagedSystem(const SysRef@) const", asFUNCTION(damagedAfter)),
               clientOnly("const SysRef@ getDamagedSystem(const SysRef@) const", asFUNCTION(damagedAfter)),
               onBoth("void getProgress(SysRef@ ref, float &out, float &out) const", asFUNCTION(getProgress)),
               serverOnly("float damageSystem(SysRef@, Object@, float)", asFUNCTION(damageSystem)),
               serverOnly("float damageSystem(SysRef@, Object@, float, uint32)", asFUNCTION(damageWithFlags)),
               serverOnly("void repairSystem(SysRef@, float)", asFUNCTION(repairSystem)),
               serverOnly("void forceActivate()", asFUNCTION(forceActivate)),
               serverOnly("void activate(SysRef@)", asFUNCTION(activate)),
               serverOnly("void deactivate(SysRef@)", asFUNCTION(deactivate)),
               clientVariant("void ceaseFire()", asFUNCTION(ceaseFire), asFUNCTION(clientCeaseFire)),
               onBoth("bool isMilitary() const", asFUNCTION(isMilitary)),
               onBoth("bool canUseToolOn(const string&in, Object@+) const", asFUNCTION(canUseToolOn)),
               onBoth("bool willAutoUseToolOn(const string&in, Object@+) const", asFUNCTION(willAutoUseToolOn)),
               onBoth("float getMaxRange() const", asFUNCTION(maxWeaponRange)),
               onBoth("float getMaxRange(const string&in) const", asFUNCTION(maxToolRange)),
               onBoth("float get_thrust() const", asFUNCTION(thrustOf)),
               serverOnly("void set_thrust(float) const", asFUNCTION(setThrust)),
               onBoth("Planet@ inOrbitAround() const", asFUNCTION(inOrbitAround)),
               clientOnly("void getSpriteIcon(string&,uint&) const", asFUNCTION(getSpriteIcon))});
    r.functions({serverOnly("HulledObj@ spawnShip(Empire@, const HullLayout@, System@+, const vector&in)",
                            asFUNCTION(spawnShip))});
}
