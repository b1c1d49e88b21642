// The least of the object interface that effect scripts use: states, subsystem records, damage and owners.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// After Object is registered: SysRef and SysState, State with its four values, and on Object "getState",
// "getOwner", and on the server engine "damage" and "setOwner".
void registerObjectEffectAPI(AngelScript::asIScriptEngine* engine, bool server);
