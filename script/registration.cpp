// Tables of script declarations and their bindings.
#include "script/registration.h"

using namespace AngelScript;

void registerScriptMethods(asIScriptEngine* engine, const char* type,
                           std::initializer_list<ScriptMethodBinding> methods)
{
    for (const auto& m : methods)
        engine->RegisterObjectMethod(type, m.decl, m.func, m.callConv);
}

void registerScriptBehaviours(asIScriptEngine* engine, const char* type,
                              std::initializer_list<ScriptBehaviourBinding> behaviours)
{
    for (const auto& b : behaviours)
        engine->RegisterObjectBehaviour(type, b.behaviour, b.decl, b.func, b.callConv);
}

void registerScriptProperties(asIScriptEngine* engine, const char* type,
                              std::initializer_list<ScriptPropertyBinding> properties)
{
    for (const auto& p : properties)
        engine->RegisterObjectProperty(type, p.decl, p.offset);
}

void registerScriptFunctions(asIScriptEngine* engine, std::initializer_list<ScriptFunctionBinding> functions)
{
    for (const ScriptFunctionBinding& f : functions)
        engine->RegisterGlobalFunction(f.decl, f.func, asCALL_CDECL);
}

void registerScriptEnum(asIScriptEngine* engine, const char* type, std::initializer_list<ScriptEnumValue> values)
{
    engine->RegisterEnum(type);
    for (const ScriptEnumValue& v : values)
        engine->RegisterEnumValue(type, v.name, v.value);
}
