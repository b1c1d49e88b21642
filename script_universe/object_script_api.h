// The universe script interface's registrar, called by the engine set-up in its fixed order.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// The universe types, their enumerations and globals; `server` picks the server natives or the client natives
// that forward changes to the server.
void registerObjectScriptAPI(AngelScript::asIScriptEngine* engine, bool server);

// Stores the registrar in the engine set-up's table. Start-up, before the first session.
void installObjectScriptRegistrar();
