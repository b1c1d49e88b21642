// The ship design library's script registrars, called by the engine set-up in its fixed order.
#pragma once

// subSystemDef, subSystem and SubSystemFactory on both engines, in two passes (names, then members).
void registerSubSystemTypes(bool declareOnly);
// The members of SysRef on both engines.
void registerSysRefType();
// Effector and EffectorState on the server engine.
void registerEffectorTypes();

// Stores the registrars in the engine set-up's table. Start-up, before the first session.
void installDesignScriptRegistrars();
