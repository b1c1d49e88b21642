// Script functions named in text ("module::function"), and lookups of module functions by declaration.
#pragma once
#include <string>

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
class asIScriptFunction;
}
class ScriptString;

// Owned by whoever names the function (a data-file definition, a key binding, a GUI callback). It keeps no
// function: resolution is repeated per engine and call site, and needs no lock beyond the engine's own.
struct FunctionHook {
    std::string module;
    std::string function; // the name alone, without return type or parameters
    bool valid = false;

    // "module::function"; text without "::", or with nothing before it, makes the hook invalid.
    void parse(const char* text);
    // As parse, but a missing module ("::tick" or "tick") means the module of the calling script function.
    void parseFromScript(const char* text, AngelScript::asIScriptContext* context);
    // The script-facing form: a null handle is reported on standard output and leaves the hook as it was.
    void fromScriptString(const ScriptString* text, AngelScript::asIScriptContext* context);

    // The function "<returnType> <function><arguments>" of the hook's module in that engine, or null. `code`
    // (when given) receives 0, or why there is none: asINVALID_NAME for an invalid hook or a missing text, asERROR
    // for a declaration longer than 255 characters, asNO_MODULE when the module does not exist, asNO_FUNCTION.
    AngelScript::asIScriptFunction* getFunctionId(const char* returnType, AngelScript::asIScriptEngine* engine,
                                                  const char* arguments, int* code = nullptr) const;
};

// The module's function with exactly that declaration, or null; `code` as above.
AngelScript::asIScriptFunction* getFunctionIdByDecl(AngelScript::asIScriptEngine* engine, const std::string& module,
                                                    const std::string& declaration, int* code = nullptr);
