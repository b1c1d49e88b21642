// The global math functions of both script engines, on float, computed in double precision.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Whether the script library was built without native calls ("AS_MAX_PORTABILITY" in its options); the engine
// set-up then registers the generic forms.
bool scriptLibraryIsPortable();

// Registers cos, sin, tan, acos, asin, atan, atan2, cosh, sinh, tanh, log, log10, pow, sqrt, ceil, abs, floor and
// fraction, bound directly.
void registerScriptMath(AngelScript::asIScriptEngine* engine);
// The same eighteen declarations, in the same order, through the generic call interface.
void registerScriptMathGeneric(AngelScript::asIScriptEngine* engine);

// floor(value + 0.5), the sum taken in float: registered as "float round(float)" with the utility functions.
float scriptRound(float value);
