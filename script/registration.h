// Registering tables of script declarations with their bindings: the one way every library registers methods,
// behaviours, properties and global functions on an engine.
#pragma once
#include <angelscript.h>

#include <initializer_list>

// A row without a calling convention is a native that takes the object as its first argument.
struct ScriptMethodBinding {
    const char* decl;
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv = AngelScript::asCALL_CDECL_OBJFIRST;
};

struct ScriptBehaviourBinding {
    AngelScript::asEBehaviours behaviour;
    const char* decl;
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv = AngelScript::asCALL_CDECL_OBJFIRST;
};

struct ScriptPropertyBinding {
    const char* decl;
    int offset; // asOFFSET(Class, member)
};

struct ScriptEnumValue {
    const char* name;
    int value;
};

// A global function of the plain C calling convention.
struct ScriptFunctionBinding {
    const char* decl;
    AngelScript::asSFuncPtr func;
};

// A rejected declaration is reported by the engine through its message callback; the rest are still registered.
void registerScriptMethods(AngelScript::asIScriptEngine* engine, const char* type,
                           std::initializer_list<ScriptMethodBinding> methods);
void registerScriptBehaviours(AngelScript::asIScriptEngine* engine, const char* type,
                              std::initializer_list<ScriptBehaviourBinding> behaviours);
void registerScriptProperties(AngelScript::asIScriptEngine* engine, const char* type,
                              std::initializer_list<ScriptPropertyBinding> properties);
void registerScriptFunctions(AngelScript::asIScriptEngine* engine,
                             std::initializer_list<ScriptFunctionBinding> functions);
// Declares the enumeration `type` with its values.
void registerScriptEnum(AngelScript::asIScriptEngine* engine, const char* type,
                        std::initializer_list<ScriptEnumValue> values);

// The reference-count and collector behaviours of a garbage-collected reference type whose class offers addRef,
// release, refCount, setGcFlag, gcFlag, enumReferences and releaseAllReferences.
template <class T>
void registerGcBehaviours(AngelScript::asIScriptEngine* engine, const char* type)
{
    using namespace AngelScript;
    registerScriptBehaviours(engine, type,
                             {
                                 {asBEHAVE_ADDREF, "void f()", asMETHOD(T, addRef), asCALL_THISCALL},
                                 {asBEHAVE_RELEASE, "void f()", asMETHOD(T, release), asCALL_THISCALL},
                                 {asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(T, refCount), asCALL_THISCALL},
                                 {asBEHAVE_SETGCFLAG, "void f()", asMETHOD(T, setGcFlag), asCALL_THISCALL},
                                 {asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(T, gcFlag), asCALL_THISCALL},
                                 {asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(T, enumReferences), asCALL_THISCALL},
                                 {asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(T, releaseAllReferences),
                                  asCALL_THISCALL},
                             });
}
