// Script diagnostics: "void printVals()" prints the calling script function's local variables with their values.
#pragma once

namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
}

// The snapshot shows the primitive types, the string, and the universe types through the universe script
// interface's link; a type it does not show is named but not shown.

// Fills the engine's table from its type ids to the value formats (replacing a table of an engine that was at
// the same address before). The engine set-up calls it at the end of registration, server engine first; the
// client engine's table leaves out "Event@". Not called while scripts run on that engine.
void buildTypeKindTable(AngelScript::asIScriptEngine* engine);

// Logs the local variables of the script function at the top of the context's call stack, whatever the log
// level: a header with its module, name, section and line, then one line per variable with its declaration and
// value. Nothing at all for a function without variables.
void printScriptSnapshot(AngelScript::asIScriptContext* context);

// The native of "void printVals()": the snapshot of the calling script.
void printVals();
