// Function hooks: parsing "module::function" text and resolving it in an engine.
#include "script/function_hook.h"

#include <angelscript.h>

#include <cstdio>
#include <cstring>

#include "foundation/log.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Where "::" starts: the first ':' that directly follows another ':'; npos when none.
size_t findScope(const std::string& text)
{
    // Starting at 1 keeps the look back inside the text; "ai::tick" matches at 3 and returns 2.
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == ':' && text[i - 1] == ':')
            return i - 1;
    return std::string::npos;
}

// Section and line of the calling script function, for the error lines about texts that scripts pass in.
void callerPosition(asIScriptContext* context, const char*& section, int& line)
{
    // Set first so that the callers can print both values even when no script is running.
    section = "";
    line = 0;
    if (context && context->GetFunction(0)) {
        line = context->GetLineNumber(0, nullptr, &section);
        // The engine may hand back a null section, which must not reach a "%s".
        if (!section)
            section = "";
    }
}

const char* scriptModuleOf(asIScriptContext* context)
{
    asIScriptFunction* caller = context ? context->GetFunction(0) : nullptr;
    return caller ? caller->GetModuleName() : nullptr;
}

// Lets the lookups report a reason and return null in one statement; callers that want no reason
// pass a null code.
asIScriptFunction* fail(int* code, int value)
{
    if (code)
        *code = value;
    return nullptr;
}

} // namespace

void FunctionHook::parse(const char* text)
{
    // Cleared first, so each early return leaves the hook invalid. Module and function then keep
    // their old texts, so readers must check valid before using them.
    valid = false;
    if (!text)
        return;
    const std::string all(text);
    const size_t scope = findScope(all);
    if (scope == std::string::npos || scope == 0)
        return;
    module = all.substr(0, scope);
    // Skips both colons: with the scope at 2, "ai::tick" gives module "ai" and function "tick".
    function = all.substr(scope + 2);
    valid = true;
}

void FunctionHook::parseFromScript(const char* text, asIScriptContext* context)
{
    valid = false;
    // The error needs a calling script to point at, so without a context an empty text only makes
    // the hook invalid.
    if (!text || !*text) {
        if (context) {
            const char* section;
            int line;
            callerPosition(context, section, line);
            logError("Function Hook Error: Empty String for Function Name\n  In \"%s\", Line %i\n", section, line);
        }
        return;
    }
    const std::string all(text);
    const size_t scope = findScope(all);
    // A scope above 0 means the text names its own module, and parse does the rest without the
    // caller.
    if (scope != std::string::npos && scope > 0) {
        parse(text);
        return;
    }
    const char* callerModule = scriptModuleOf(context);
    // Without a calling function that belongs to a module there is nothing to complete the name
    // with, and the hook stays invalid.
    if (!callerModule)
        return;
    module = callerModule;
    // Both short forms end the same: "tick" is taken whole, "::tick" from its third character.
    function = scope == std::string::npos ? all : all.substr(scope + 2);
    valid = true;
}

void FunctionHook::fromScriptString(const ScriptString* text, asIScriptContext* context)
{
    if (!text) {
        const char* section;
        int line;
        callerPosition(context, section, line);
        std::printf("Function Hook Error: Null Handle for Function Name\n  In \"%s\", Line %i\n", section, line);
        return;
    }
    // The narrow text may be a temporary; it lasts until this call returns, and the hook stores
    // its own copies.
    parseFromScript(text->narrow().c_str(), context);
}

asIScriptFunction* FunctionHook::getFunctionId(const char* returnType, asIScriptEngine* engine,
                                               const char* arguments, int* code) const
{
    if (!valid || !returnType || !arguments)
        return fail(code, asINVALID_NAME);
    char declaration[256];
    // The arguments bring their own parentheses: "void", "tick" and "(double)" make "void
    // tick(double)".
    const int length = std::snprintf(declaration, sizeof declaration, "%s %s%s", returnType, function.c_str(),
                                     arguments);
    // snprintf returns the length the full text needs, so 256 or more means it was cut. A cut
    // declaration is refused here and never looked up.
    if (length < 0 || length >= int(sizeof declaration))
        return fail(code, asERROR);
    return getFunctionIdByDecl(engine, module, declaration, code);
}

asIScriptFunction* getFunctionIdByDecl(asIScriptEngine* engine, const std::string& module,
                                       const std::string& declaration, int* code)
{
    // The flag makes the engine only look, so a mistyped module name does not create an empty
    // module. A null engine ends as asNO_MODULE too.
    asIScriptModule* found = engine ? engine->GetModule(module.c_str(), asGM_ONLY_IF_EXISTS) : nullptr;
    if (!found)
        return fail(code, asNO_MODULE);
    asIScriptFunction* function = found->GetFunctionByDecl(declaration.c_str());
    // The code is written on success as well, so a value left from an earlier lookup does not
    // survive.
    if (code)
        *code = function ? 0 : asNO_FUNCTION;
    return function;
}
