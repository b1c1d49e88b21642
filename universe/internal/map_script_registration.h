// What the map-description registrars share: value types made in place, and the native behind each System method.
#pragma once
#include <angelscript.h>

#include <initializer_list>
#include <new>

template <class T>
void constructDescription(void* memory)
{
    new (memory) T();
}

template <class T>
void destructDescription(T* value)
{
    value->~T();
}

// A description registered as a value type of its own class: constructed with its defaults, destructed, nothing
// else.
template <class T>
void registerDescriptionType(AngelScript::asIScriptEngine* engine, const char* name)
{
    using namespace AngelScript;
    // The engine places value-type variables on its stack at 4-byte boundaries, whatever the flags say.
    static_assert(alignof(T) <= 4, "a script value type must be safe at any 4-byte boundary");
    engine->RegisterObjectType(name, sizeof(T), asOBJ_VALUE | asGetTypeTraits<T>());
    engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(constructDescription<T>),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(name, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destructDescription<T>),
                                    asCALL_CDECL_OBJLAST);
}

struct DescriptionProperty {
    const char* decl;
    int offset;
};

inline void registerDescriptionProperties(AngelScript::asIScriptEngine* engine, const char* type,
                                          std::initializer_list<DescriptionProperty> properties)
{
    for (const DescriptionProperty& p : properties)
        engine->RegisterObjectProperty(type, p.decl, p.offset);
}

// The description types (map_script_types.cpp).
void registerHullDesc(AngelScript::asIScriptEngine* engine);
void registerOrbitDesc(AngelScript::asIScriptEngine* engine);
void registerPlanetDesc(AngelScript::asIScriptEngine* engine);
void registerStarDesc(AngelScript::asIScriptEngine* engine);
void registerOddityDesc(AngelScript::asIScriptEngine* engine);
void registerSystemDesc(AngelScript::asIScriptEngine* engine);

// The makers and helpers that take them (map_script_makers.cpp).
void registerBlackBodyColour(AngelScript::asIScriptEngine* engine);
void registerShipMaker(AngelScript::asIScriptEngine* engine);
void registerPlanetMakers(AngelScript::asIScriptEngine* engine);
void registerStarMaker(AngelScript::asIScriptEngine* engine);
void registerOddityMaker(AngelScript::asIScriptEngine* engine);
void registerSystemMakers(AngelScript::asIScriptEngine* engine);
void registerGasSprites(AngelScript::asIScriptEngine* engine);
