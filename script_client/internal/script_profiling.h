// The scripts' profiling functions over the main-loop profiler.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// "int makeProfileGroup(const string&)", "void profileEnter(int)", "void profileLeave(int)".
void registerScriptProfiling(AngelScript::asIScriptEngine* engine);
