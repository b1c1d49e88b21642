// Registration of the script array template and its factories.
#include "script/registration.h"
#include "script/internal/script_array.h"
#include "script/script_exception.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

// Makes the script type array<T> known to an engine and supplies the native functions that
// construct it. registerScriptArray declares the type first, then attaches factories, garbage
// collector behaviours and methods to it by name. When a script constructs an array, the engine
// calls one of the four factories, which forwards to asCArrayObject inside guardNative with null
// as the fallback result.
asCArrayObject* createEmpty(asITypeInfo* type)
{
    return guardNative<asCArrayObject*>(nullptr, [&] { return asCArrayObject::create(type, 0); });
}

asCArrayObject* createSized(asITypeInfo* type, asUINT length)
{
    return guardNative<asCArrayObject*>(nullptr, [&] { return asCArrayObject::create(type, length); });
}

// The script parameter is const T &in, so value is the address of the initial element, not the
// element itself.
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
    // The leading int&in is hidden from scripts: the engine fills it with the instantiated type.
    // So array<int> a(5) reaches createSized with the type info of array<int> and length 5.
    registerScriptBehaviours(
        engine, "array<T>",
        {
            {asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(createEmpty), asCALL_CDECL},
            {asBEHAVE_FACTORY, "array<T>@ f(int&in, uint)", asFUNCTION(createSized), asCALL_CDECL},
            {asBEHAVE_FACTORY, "array<T>@ f(int&in, uint, const T &in)", asFUNCTION(createFilled), asCALL_CDECL},
            // the engine hands over the whole initialisation list at once: its count and its packed elements
            {asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in, int&in) {repeat T}", asFUNCTION(createFromList),
             asCALL_CDECL},
        });
}

void registerMethods(asIScriptEngine* engine)
{
    // Both opIndex forms share one native method; only the script declaration makes elements of a
    // const array read-only.
    registerScriptMethods(
        engine, "array<T>",
        {
            {"array<T> &opAssign(const array<T>&in)", asMETHOD(asCArrayObject, assign), asCALL_THISCALL},
            {"T &opIndex(uint)", asMETHOD(asCArrayObject, at), asCALL_THISCALL},
            {"const T &opIndex(uint) const", asMETHOD(asCArrayObject, at), asCALL_THISCALL},
            {"uint length() const", asMETHOD(asCArrayObject, length), asCALL_THISCALL, true},
            {"void resize(uint)", asMETHOD(asCArrayObject, resize), asCALL_THISCALL},
            {"void erase(uint)", asMETHOD(asCArrayObject, erase), asCALL_THISCALL},
            {"void sort(bool)", asMETHOD(asCArrayObject, sort), asCALL_THISCALL},
        });
}

}

// A rejected declaration is reported by the engine through its message callback; registration goes on.
void registerScriptArray(asIScriptEngine* engine)
{
    // Must come first, since the later registrations look the type up by name. The size is 0
    // because scripts hold it by reference.
    engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE);
    registerFactories(engine);
    registerGcBehaviours<asCArrayObject>(engine, "array<T>");
    registerMethods(engine);
    // Lets scripts write T[] for array<T>; the template must already be registered.
    engine->RegisterDefaultArrayType("array<T>");
}
