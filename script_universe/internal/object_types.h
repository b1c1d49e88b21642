// The counted object types of the universe interface: `Object` and its six subtypes, with the casts between them.
#pragma once
#include <string>

#include "script_universe/internal/universe_registration.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

// The type `Object` alone, so that declarations can name it before its behaviours come.
void registerObjectTypeName(const UniverseRegistrar& r);
// ADDREF and RELEASE of `Object`.
void registerObjectBehaviours(const UniverseRegistrar& r);

namespace objectcasts {

// Per concrete type, so that the pointer the engine holds for that type is converted to the base correctly.
template <class T>
void addReference(T* object)
{
    object->addRef();
}

template <class T>
void releaseReference(T* object)
{
    releaseObject(object);
}

// The checked down-cast: the same object with one reference added when its class is T, else null (no exception).
template <class T>
T* toSubtype(generic_object* object)
{
    T* typed = dynamic_cast<T*>(object);
    if (typed)
        typed->addRef();
    return typed;
}

template <class T>
generic_object* toObject(T* object)
{
    if (object)
        object->addRef();
    return object;
}

void registerCasts(const UniverseRegistrar& r, const char* type, const char* toName,
                   AngelScript::asSFuncPtr down, AngelScript::asSFuncPtr up);

} // namespace objectcasts

// A subtype of `Object` whose native class is T: the type, its reference behaviours, and the casts in both
// directions: implicit ones, and on `Object` "T@ to<T>()" (`toName`) and on the subtype "Object@ toObject()", each in
// a const and a non-const form.
template <class T>
void registerObjectSubtype(const UniverseRegistrar& r, const char* type, const char* toName)
{
    using namespace AngelScript;
    r.type(type, asOBJ_REF);
    r.engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asFUNCTION(objectcasts::addReference<T>),
                                      asCALL_CDECL_OBJFIRST);
    r.engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()",
                                      asFUNCTION(objectcasts::releaseReference<T>), asCALL_CDECL_OBJFIRST);
    objectcasts::registerCasts(r, type, toName, asFUNCTION(objectcasts::toSubtype<T>),
                               asFUNCTION(objectcasts::toObject<T>));
}
