// The universe script interface's registrar, which its registration adds to the engine set-up's phases.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// The universe types, their enumerations and globals; `server` picks the server natives or the client natives
// that forward changes to the server.
void registerObjectScriptAPI(AngelScript::asIScriptEngine* engine, bool server);
