// Which engine a native was called from: natives shared by both engines act for the server or the client side.
#pragma once

#include "script/internal/script_data_files.h"

namespace AngelScript {
class asIScriptEngine;
}

// Marks an engine as the server's or the client's; the engine set-up does it before registering natives.
void setScriptSide(AngelScript::asIScriptEngine* engine, ScriptSide side);
// The side of an engine; an unmarked engine counts as the server's.
ScriptSide scriptSideOf(const AngelScript::asIScriptEngine* engine);
// The side of the script running on this thread; the server's when no script runs.
ScriptSide callingScriptSide();
