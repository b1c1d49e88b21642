// The registrations of the Escape stack's and the animations' script functions.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void registerEscapeFunctions(AngelScript::asIScriptEngine* engine);
void registerAnimationFunctions(AngelScript::asIScriptEngine* engine);
