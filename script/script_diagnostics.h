// Script diagnostics: the per-engine table of type kinds behind the variable snapshot.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Fills the engine's type-kind table; the engine set-up calls it for the server engine, then the client engine.
void buildTypeKindTable(AngelScript::asIScriptEngine* engine);
