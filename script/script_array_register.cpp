// Registration of the script array template and its factories.
#include "script/script_array.h"
#include "script/script_exception.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

asCArrayObject* createEmpty(asITypeInfo* type)
{
    return guardNative<asCArrayObject*>(nullptr, [&] { return asCArrayObject::create(type, 0); });
}

asCArrayObject* createSized(asITypeInfo* type, asUINT length)
{
    return guardNative<asCArrayObject*>(nullptr, [&] { return asCArrayObject::create(type, length); });
}

asCArrayObject* createFilled(asITypeInfo* type, asUINT length, void* value)
{
    return guardNative<asCArrayObject*>(nullptr, [&] { return asCArrayObject::create(type, length, value); });
}

asCArrayObject* createFromList(asITypeInfo* type, void* list)
{
    return guardNative<asCArrayObject*>(nullptr, [&] { return asCArrayObject::createFromList(type, list); });
}

void registerFactories(asIScriptEngine* engine)
{
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(createEmpty),
                                    asCALL_CDECL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_FACTORY, "array<T>@ f(int&in, uint)",
                                    asFUNCTION(createSized), asCALL_CDECL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_FACTORY, "array<T>@ f(int&in, uint, const T &in)",
                                    asFUNCTION(createFilled), asCALL_CDECL);
    // the engine hands over the whole initialisation list at once: its count and its packed elements
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in, int&in) {repeat T}",
                                    asFUNCTION(createFromList), asCALL_CDECL);
}

void registerGcBehaviours(asIScriptEngine* engine)
{
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_ADDREF, "void f()", asMETHOD(asCArrayObject, addRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_RELEASE, "void f()", asMETHOD(asCArrayObject, release),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_GETREFCOUNT, "int f()",
                                    asMETHOD(asCArrayObject, refCount), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_SETGCFLAG, "void f()", asMETHOD(asCArrayObject, setGcFlag),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(asCArrayObject, gcFlag),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_ENUMREFS, "void f(int&in)",
                                    asMETHOD(asCArrayObject, enumReferences), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("array<T>", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                    asMETHOD(asCArrayObject, releaseAllReferences), asCALL_THISCALL);
}

void registerMethods(asIScriptEngine* engine)
{
    engine->RegisterObjectMethod("array<T>", "array<T> &opAssign(const array<T>&in)",
                                 asMETHOD(asCArrayObject, assign), asCALL_THISCALL);
    engine->RegisterObjectMethod("array<T>", "T &opIndex(uint)", asMETHOD(asCArrayObject, at), asCALL_THISCALL);
    engine->RegisterObjectMethod("array<T>", "const T &opIndex(uint) const", asMETHOD(asCArrayObject, at),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("array<T>", "uint length() const", asMETHOD(asCArrayObject, length),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("array<T>", "void resize(uint)", asMETHOD(asCArrayObject, resize),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("array<T>", "void erase(uint)", asMETHOD(asCArrayObject, erase), asCALL_THISCALL);
    engine->RegisterObjectMethod("array<T>", "void sort(bool)", asMETHOD(asCArrayObject, sort), asCALL_THISCALL);
}

}

// A rejected declaration is reported by the engine through its message callback; registration goes on.
void registerScriptArray(asIScriptEngine* engine)
{
    engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE);
    registerFactories(engine);
    registerGcBehaviours(engine);
    registerMethods(engine);
    engine->RegisterDefaultArrayType("array<T>");
}
