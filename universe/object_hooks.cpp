// The planet and ship hooks: lookup by declaration in their modules, and the calls.
#include "universe/object_hooks.h"

#include <angelscript.h>

#include <atomic>

#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "universe/habitation.h"
#include "universe/hulled.h"

using AngelScript::asIScriptFunction;

namespace {

// Written by the loader before the processing threads start and cleared at the session's end; read by every
// processing thread.
using HookSlot = std::atomic<asIScriptFunction*>;

// A null slot means the hook is absent, and every slot starts that way, so a call made before
// binding does nothing. Each slot is atomic on its own; nothing makes the group change as one.
struct PlanetHooks {
    HookSlot tick{nullptr}, onRepair{nullptr}, onDamage{nullptr}, onOwnerChange{nullptr}, onDestroy{nullptr};
} planetHooks;

// The same rule holds here: null is absent. A slot added to either struct also needs a line in its
// bind function and an entry in the list of `unbindObjectScriptHooks`.
struct ShipHooks {
    HookSlot onCreate{nullptr}, onOwnerChange{nullptr}, onDestroy{nullptr}, onReparent{nullptr}, tick{nullptr};
} shipHooks;

// Without a server engine this stores null instead of returning early, so binding again also
// clears a pointer left from before. The release store pairs with the acquire load in `hookOf`.
void bind(HookSlot& slot, const char* module, const char* declaration)
{
    slot.store(scriptState.serverEngine ? getFunctionIdByDecl(scriptState.serverEngine, module, declaration) : nullptr,
               std::memory_order_release);
}

asIScriptFunction* hookOf(const HookSlot& slot) { return slot.load(std::memory_order_acquire); }

// Sets the object arguments and runs the call; false when the hook is absent or the call failed.
template <class SetArguments>
bool call(const HookSlot& slot, SetArguments setArguments, bool* result = nullptr)
{
    // The slot is loaded once, so the test and the call use the same function even if the slot is
    // cleared in between.
    HookCall hook(hookOf(slot));
    if (!hook)
        return false;
    setArguments(hook.get());
    if (!hook.execute())
        return false;
    // The return value is read only after a successful run, since a failed one leaves none to use.
    // Void hooks pass no `result`, and a script bool comes back as one byte.
    if (result)
        *result = hook->GetReturnByte() != 0;
    return true;
}

// A bool hook whose true answer vetoes; absent or failing hooks do not.
template <class SetArguments>
bool vetoed(const HookSlot& slot, SetArguments setArguments)
{
    bool result = false;
    // `&&` makes the call finish before `result` is read. An absent hook gives false && false, no
    // veto; a hook that answers true gives true && true, a veto.
    return call(slot, setArguments, &result) && result;
}

// "bool onOwnerChange(<object>@,Empire@,Empire@)" of either module.
template <class Object>
bool ownerChangeVetoed(const HookSlot& slot, Object* object, empire* from, empire* to)
{
    // The indexes follow the declaration's parameter order. Both empires have the same script
    // type, so swapping 1 and 2 would raise no error and only mislead the script.
    return vetoed(slot, [&](auto* context) {
        passBorrowedObject(context, 0, object);
        passBorrowedObject(context, 1, from);
        passBorrowedObject(context, 2, to);
    });
}

// "bool onDestroy(<object>@,bool)" of either module.
template <class Object>
bool destroyVetoed(const HookSlot& slot, Object* object, bool silent)
{
    return vetoed(slot, [&](auto* context) {
        passBorrowedObject(context, 0, object);
        // A script bool argument is one byte wide, hence the byte setter.
        context->SetArgByte(1, silent);
    });
}

} // namespace

void bindPlanetScriptHooks()
{
    // Each declaration must agree with the arguments its caller sets: `float` here goes with
    // `SetArgFloat` at index 1 in `runPlanetTickHook`. A change to one needs the same change to
    // the other.
    bind(planetHooks.tick, "planet", "void tick(Planet@,float)");
    bind(planetHooks.onRepair, "planet", "bool onRepair(Planet@,float)");
    bind(planetHooks.onDamage, "planet", "bool onDamage(Planet@,Event@)");
    bind(planetHooks.onOwnerChange, "planet", "bool onOwnerChange(Planet@,Empire@,Empire@)");
    bind(planetHooks.onDestroy, "planet", "bool onDestroy(Planet@,bool)");
}

void bindShipScriptHooks()
{
    bind(shipHooks.onCreate, "ship", "void onCreate(HulledObj@,Object@)");
    bind(shipHooks.onOwnerChange, "ship", "bool onOwnerChange(HulledObj@,Empire@,Empire@)");
    bind(shipHooks.onDestroy, "ship", "bool onDestroy(HulledObj@,bool)");
    bind(shipHooks.onReparent, "ship", "void onReparent(HulledObj@,Object@,Object@)");
    bind(shipHooks.tick, "ship", "void tick(HulledObj@,float)");
}

void bindObjectScriptHooks()
{
    bindPlanetScriptHooks();
    bindShipScriptHooks();
}

void unbindObjectScriptHooks()
{
    // Storing null stops later calls only; a thread that has already loaded its pointer carries on
    // with it.
    for (HookSlot* slot : {&planetHooks.tick, &planetHooks.onRepair, &planetHooks.onDamage,
                           &planetHooks.onOwnerChange, &planetHooks.onDestroy, &shipHooks.onCreate,
                           &shipHooks.onOwnerChange, &shipHooks.onDestroy, &shipHooks.onReparent, &shipHooks.tick})
        slot->store(nullptr, std::memory_order_release);
}

void runPlanetTickHook(objHabitation* planet, float seconds)
{
    call(planetHooks.tick, [&](auto* context) {
        passBorrowedObject(context, 0, planet);
        context->SetArgFloat(1, seconds);
    });
}

// The amount goes in by value, so the hook can refuse the repair but not alter its size.
bool planetRepairVetoed(objHabitation* planet, float amount)
{
    return vetoed(planetHooks.onRepair, [&](auto* context) {
        passBorrowedObject(context, 0, planet);
        context->SetArgFloat(1, amount);
    });
}

bool planetDamageVetoed(objHabitation* planet, EffectEvent& event)
{
    return vetoed(planetHooks.onDamage, [&](auto* context) {
        passBorrowedObject(context, 0, planet);
        // The event goes by address, so the script is handed the caller's event and not a copy.
        passBorrowedObject(context, 1, &event);
    });
}

bool planetOwnerChangeVetoed(objHabitation* planet, empire* from, empire* to)
{
    return ownerChangeVetoed(planetHooks.onOwnerChange, planet, from, to);
}

bool planetDestroyVetoed(objHabitation* planet, bool silent)
{
    return destroyVetoed(planetHooks.onDestroy, planet, silent);
}

void runShipCreateHook(objHulled* ship, generic_object* creator)
{
    call(shipHooks.onCreate, [&](auto* context) {
        passBorrowedObject(context, 0, ship);
        passBorrowedObject(context, 1, creator);
    });
}

bool shipOwnerChangeVetoed(objHulled* ship, empire* from, empire* to)
{
    return ownerChangeVetoed(shipHooks.onOwnerChange, ship, from, to);
}

bool shipDestroyVetoed(objHulled* ship, bool silent)
{
    return destroyVetoed(shipHooks.onDestroy, ship, silent);
}

// The hook returns nothing, so unlike an owner change, a reparenting cannot be refused here.
void runShipReparentHook(objHulled* ship, generic_object* from, generic_object* to)
{
    call(shipHooks.onReparent, [&](auto* context) {
        passBorrowedObject(context, 0, ship);
        passBorrowedObject(context, 1, from);
        passBorrowedObject(context, 2, to);
    });
}

void runShipTickHook(objHulled* ship, float seconds)
{
    call(shipHooks.tick, [&](auto* context) {
        passBorrowedObject(context, 0, ship);
        context->SetArgFloat(1, seconds);
    });
}

// `runShipTickHook` makes its own check, so callers need not ask this first.
bool hasShipTickHook() { return hookOf(shipHooks.tick) != nullptr; }
