// The script hooks of planets (server module "planet") and ships (server module "ship"): looked up once the
// modules are built, called by the objects on their own thread's script contexts.
#pragma once

class objHabitation;
class objHulled;
class generic_object;
class empire;
class EffectEvent;

// Looks the hooks up in the server engine's modules "planet" and "ship"; a missing module or function leaves that
// hook absent. The loader runs it after building the modules, before any object ticks.
void bindPlanetScriptHooks();
void bindShipScriptHooks();
// Both, as the loader's hook for them.
void bindObjectScriptHooks();
// Forgets every hook (the engine that held them is going).
void unbindObjectScriptHooks();

// Each runs its hook when it is present; a failed call counts as not vetoing. Object arguments get a reference of
// their own for the script.
void runPlanetTickHook(objHabitation* planet, float seconds);
bool planetRepairVetoed(objHabitation* planet, float amount);
bool planetDamageVetoed(objHabitation* planet, EffectEvent& event);
bool planetOwnerChangeVetoed(objHabitation* planet, empire* from, empire* to);
bool planetDestroyVetoed(objHabitation* planet, bool silent);

void runShipCreateHook(objHulled* ship, generic_object* creator);
bool shipOwnerChangeVetoed(objHulled* ship, empire* from, empire* to);
bool shipDestroyVetoed(objHulled* ship, bool silent);
void runShipReparentHook(objHulled* ship, generic_object* from, generic_object* to);
void runShipTickHook(objHulled* ship, float seconds);
// Whether the ship's "tick" hook is present (its cost shows in the ship benchmark).
bool hasShipTickHook();
