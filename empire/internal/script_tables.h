// Tables of script declarations with their natives, registered on one engine in one loop: the empire library's
// registrars list what they register instead of repeating the engine's calls.
#pragma once
#include <angelscript.h>

#include <initializer_list>
#include <utility>

namespace empscript {

struct Method {
    const char* decl;
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv = AngelScript::asCALL_CDECL_OBJFIRST;
};

struct Function {
    const char* decl;
    AngelScript::asSFuncPtr func;
};

struct Property {
    const char* decl;
    int offset;
};

struct Behaviour {
    AngelScript::asEBehaviours behaviour;
    const char* decl;
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv = AngelScript::asCALL_CDECL_OBJFIRST;
};

// A rejected declaration is reported by the engine through its message callback; the rest are still registered.
inline void methods(AngelScript::asIScriptEngine* engine, const char* type, std::initializer_list<Method> list)
{
    for (const Method& m : list)
        engine->RegisterObjectMethod(type, m.decl, m.func, m.callConv);
}

inline void functions(AngelScript::asIScriptEngine* engine, std::initializer_list<Function> list)
{
    for (const Function& f : list)
        engine->RegisterGlobalFunction(f.decl, f.func, AngelScript::asCALL_CDECL);
}

inline void properties(AngelScript::asIScriptEngine* engine, const char* type, std::initializer_list<Property> list)
{
    for (const Property& p : list)
        engine->RegisterObjectProperty(type, p.decl, p.offset);
}

inline void behaviours(AngelScript::asIScriptEngine* engine, const char* type, std::initializer_list<Behaviour> list)
{
    for (const Behaviour& b : list)
        engine->RegisterObjectBehaviour(type, b.behaviour, b.decl, b.func, b.callConv);
}

template <class Value>
void enumeration(AngelScript::asIScriptEngine* engine, const char* type,
                 std::initializer_list<std::pair<const char*, Value>> values)
{
    engine->RegisterEnum(type);
    for (const auto& [name, value] : values)
        engine->RegisterEnumValue(type, name, int(value));
}

// Declared by the engine already (by a registrar of another library), so that members naming it may be added.
inline bool hasType(AngelScript::asIScriptEngine* engine, const char* type)
{
    return engine->GetTypeInfoByName(type) != nullptr;
}

} // namespace empscript
