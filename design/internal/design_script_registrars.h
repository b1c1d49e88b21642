// The ship design library's script registrars, which its registration adds to the engine set-up's phases.
#pragma once

// subSystemDef, subSystem and SubSystemFactory on both engines, in two passes (names, then members).
void registerSubSystemTypes(bool declareOnly);
// The members of SysRef on both engines.
void registerSysRefType();
// Effector and EffectorState on the server engine.
void registerEffectorTypes();
// Their members: the values, range and projectile speed, firing at once; the state's two values.
void registerEffectorMembers();

namespace AngelScript {
class asIScriptEngine;
}
// pos2df, where no library has registered it.
void registerActiveHullTypes(AngelScript::asIScriptEngine* engine, bool server);
// The design scripts' active-layout functions (with the AIStance, DockingMode and CarrierMode enumerations where
// no library has registered them).
void registerActiveHullFunctions(AngelScript::asIScriptEngine* engine, bool server);
// The HullLayout methods.
void registerHullLayoutMethods(AngelScript::asIScriptEngine* engine, bool server);
// Empties every engine's active layout (a new session).
void resetActiveHulls();
