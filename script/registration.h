// Registering tables of script declarations with their bindings: the one way every library registers methods,
// behaviours, properties and global functions on an engine.
#pragma once
#include <angelscript.h>

#include <initializer_list>

// A row without a calling convention is a native that takes the object as its first argument.
// `direct`: generated script code may call the native itself, outside the interpreter. Mark a row so only when
// the native never raises a script exception, suspends or aborts the context, throws, or runs a script (maths,
// value-type operations, plain getters): the engine's SetException does nothing in a native it did not call, and
// a C++ exception would unwind through generated code. When unsure, leave it unmarked.
struct ScriptMethodBinding {
    const char* decl;
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv = AngelScript::asCALL_CDECL_OBJFIRST;
    bool direct = false;
};

struct ScriptBehaviourBinding {
    AngelScript::asEBehaviours behaviour;
    const char* decl;
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv = AngelScript::asCALL_CDECL_OBJFIRST;
    bool direct = false;
};

struct ScriptPropertyBinding {
    const char* decl;
    int offset; // asOFFSET(Class, member)
};

struct ScriptEnumValue {
    const char* name;
    int value;
};

// A global function of the plain C calling convention; `direct` as for methods.
struct ScriptFunctionBinding {
    const char* decl;
    AngelScript::asSFuncPtr func;
    bool direct = false;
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

// What generated code needs to call a native registered through the tables above, kept as user data of the
// native's function under `nativeCallKey` (the engine frees it with the function). Every native registered here
// has one; `direct` is false unless its row was marked and its declaration has no auto handle (@+) or variable
// type (?), which need the engine's own argument handling.
struct NativeCallRecord {
    AngelScript::asSFuncPtr func;
    AngelScript::asDWORD callConv;
    bool direct;
};
inline constexpr AngelScript::asPWORD nativeCallKey = 0x51560003;

// Null for a function registered some other way (or a script function).
const NativeCallRecord* findNativeCallRecord(AngelScript::asIScriptFunction* function);

// Test hook: a compiler of generated code in its checking mode brackets each direct call with these, on the calling
// thread, so that setScriptException can count a native wrongly marked direct. Tests read the count.
void enterDirectNativeCall();
void leaveDirectNativeCall();
bool insideDirectNativeCall();
unsigned long directNativeFaults();
void countDirectNativeFault();
