// The utility functions of both script engines, and "evaluateFormula".
#pragma once

// Registers "float evaluateFormula(const string &, const Empire@ forEmpire)" on both engines.
void registerEvaluateFormula();
// Registers the common toolbox of both engines and the client engine's extra functions.
void registerUtilityScriptApi();
