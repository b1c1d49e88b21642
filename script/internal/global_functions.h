// Registering a table of global functions of the plain C calling convention on one engine.
#pragma once
#include <angelscript.h>

#include <initializer_list>

struct ScriptFunctionBinding {
    const char* decl;
    AngelScript::asSFuncPtr func;
};

// A rejected declaration is reported by the engine through its message callback; the rest are still registered.
inline void registerScriptFunctions(AngelScript::asIScriptEngine* engine,
                                    std::initializer_list<ScriptFunctionBinding> functions)
{
    for (const ScriptFunctionBinding& f : functions)
        engine->RegisterGlobalFunction(f.decl, f.func, AngelScript::asCALL_CDECL);
}
