// The ship design library's script registrars, which its registration adds to the engine set-up's phases.
#pragma once

// subSystemDef, subSystem and SubSystemFactory on both engines, in two passes (names, then members).
void registerSubSystemTypes(bool declareOnly);
// The members of SysRef on both engines.
void registerSysRefType();
// Effector and EffectorState on the server engine.
void registerEffectorTypes();
