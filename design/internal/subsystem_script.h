// The script members of subsystem definitions, subsystem instances and the per-ship subsystem records.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// subSystemDef's members and the global lookups of definitions; `server` false leaves out nothing but adds the
// client's owner test to canBuildOn.
void registerSubSystemDefMembers(AngelScript::asIScriptEngine* engine, bool server);
// subSystem's standard values, its value lists and variables (setters on the server only) and trigger (server).
void registerSubSystemMembers(AngelScript::asIScriptEngine* engine, bool server);
// SysRef's values, state, links and instance, where the universe interface has declared the type.
void registerSysRefMembers(AngelScript::asIScriptEngine* engine);
