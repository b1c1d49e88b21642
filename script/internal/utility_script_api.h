// The utility script interface: the common toolbox of both engines, the client engine's extras, and
// "evaluateFormula".
#pragma once

#include "script/internal/script_data_files.h"

namespace AngelScript {
class asIScriptEngine;
}
class ScriptString;

// The engine set-up's registrars, each for serverEngine and then clientEngine: "evaluateFormula" at its place in
// the order, and the utility functions after the XML types.
void registerEvaluateFormula();
void registerUtilityScriptApi();

// Registers set_int, the numbers, settings and time, logging, text and sound functions, and on the client side
// the chat, music, key, mouse, link, empire and modifier-key functions. Needs the string type registered first.
// A function that names a type which no library has registered ("pos2di", "Empire") is left out rather than
// reported, so that engines without those libraries build clean. Services come from utilityServices.
void registerUtilityScript(AngelScript::asIScriptEngine* engine, ScriptSide side);

// Registers "float evaluateFormula(const string &, const Empire@ forEmpire)" when the engine has "Empire", and
// forgets the formulas compiled for the previous engines, whose constants may differ.
void registerEvaluateFormulaOn(AngelScript::asIScriptEngine* engine);

// The texts scripts print: "print" at the verbose level, "warning" at the default level, "error" unless the log
// is silenced; an empty text prints nothing.
void scriptPrint(const ScriptString& text);
void scriptWarning(const ScriptString& text);
void scriptError(const ScriptString& text);
