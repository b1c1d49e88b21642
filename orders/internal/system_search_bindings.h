// The best-system search's script registrar.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// `SysSearchSettings`, `SysStats` and the interface `SysSearchCallback`, on the server engine only. Needs `System`,
// `Empire` and `vector` declared.
void registerSystemSearchBindings(AngelScript::asIScriptEngine* engine, bool server);
