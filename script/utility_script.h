// The utility script interface: the common toolbox of both engines, the client engine's extras, and
// "evaluateFormula".
#pragma once

#include "script/script_data_files.h"

namespace AngelScript {
class asIScriptEngine;
}

// Registers set_int, the numbers, settings and time, logging, text and sound functions, and on the client side
// the chat, music, key, mouse, link, empire and modifier-key functions. Needs the string type, and on the client
// side "pos2di" and "Empire", registered first. Services come from utilityServices.
void registerUtilityScript(AngelScript::asIScriptEngine* engine, ScriptSide side);

// Registers "float evaluateFormula(const string &, const Empire@ forEmpire)"; needs "Empire". Forgets the
// formulas compiled for the previous engines, whose constants may differ.
void registerEvaluateFormulaOn(AngelScript::asIScriptEngine* engine);

// The texts scripts print: "print" at the verbose level, "warning" at the default level, "error" unless the log
// is silenced; an empty text prints nothing.
void scriptPrint(const class ScriptString& text);
void scriptWarning(const class ScriptString& text);
void scriptError(const class ScriptString& text);
