// Evaluated alter hooks: script functions that adjust a subsystem's values while it is built.
#pragma once
#include <vector>

namespace AngelScript {
class asIScriptFunction;
}

// One hook with its arguments already evaluated. Either function may be missing (null); the subsystem code calls
// the by-mode form with an evaluation mode and the by-name form with a value's name, then the arguments.
struct EvaluatedAlterHook {
    AngelScript::asIScriptFunction* byModeFunction = nullptr;
    AngelScript::asIScriptFunction* byNameFunction = nullptr;
    std::vector<float> arguments;
};
