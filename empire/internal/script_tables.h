// The empire library's names for the host's tables of script declarations (script/registration.h): its registrars
// list what they register instead of repeating the engine's calls.
#pragma once
#include <angelscript.h>

#include <initializer_list>

#include "script/registration.h"

namespace empscript {

using Method = ScriptMethodBinding;
using Function = ScriptFunctionBinding;
using Property = ScriptPropertyBinding;
using Behaviour = ScriptBehaviourBinding;

// A rejected declaration is reported by the engine through its message callback; the rest are still registered.
inline void methods(AngelScript::asIScriptEngine* engine, const char* type, std::initializer_list<Method> list)
{
    registerScriptMethods(engine, type, list);
}

inline void functions(AngelScript::asIScriptEngine* engine, std::initializer_list<Function> list)
{
    registerScriptFunctions(engine, list);
}

inline void properties(AngelScript::asIScriptEngine* engine, const char* type, std::initializer_list<Property> list)
{
    registerScriptProperties(engine, type, list);
}

inline void behaviours(AngelScript::asIScriptEngine* engine, const char* type, std::initializer_list<Behaviour> list)
{
    registerScriptBehaviours(engine, type, list);
}

inline void enumeration(AngelScript::asIScriptEngine* engine, const char* type,
                        std::initializer_list<ScriptEnumValue> values)
{
    registerScriptEnum(engine, type, values);
}

// Declared by the engine already (by a registrar of another library), so that members naming it may be added.
inline bool hasType(AngelScript::asIScriptEngine* engine, const char* type)
{
    return engine->GetTypeInfoByName(type) != nullptr;
}

} // namespace empscript
