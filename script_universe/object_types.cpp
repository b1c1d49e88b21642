// The counted object types of the universe interface and the casts between `Object` and its subtypes.
#include "script_universe/internal/object_types.h"

using namespace AngelScript;

// Only the name is registered here, so that declarations registered before the behaviours can
// already take or return Object handles.
void registerObjectTypeName(const UniverseRegistrar& r) { r.type("Object", asOBJ_REF); }

void registerObjectBehaviours(const UniverseRegistrar& r)
{
    // A counted reference type needs both behaviours: the engine calls this one when a script
    // copies a handle, and the release below when the handle goes.
    r.engine->RegisterObjectBehaviour("Object", asBEHAVE_ADDREF, "void f()",
                                      asFUNCTION(objectcasts::addReference<generic_object>), asCALL_CDECL_OBJFIRST);
    r.engine->RegisterObjectBehaviour("Object", asBEHAVE_RELEASE, "void f()",
                                      asFUNCTION(objectcasts::releaseReference<generic_object>), asCALL_CDECL_OBJFIRST);
}

void objectcasts::registerCasts(const UniverseRegistrar& r, const char* type, const char* toName, asSFuncPtr down,
                                asSFuncPtr up)
{
    // With "Planet" and "toPlanet" this builds "Planet@ opImplCast()" and "Planet@ toPlanet()",
    // each with a const twin, all bound to the one `down` native.
    const std::string name = type;
    const std::string downDecls[] = {name + "@ opImplCast()", "const " + name + "@ opImplCast() const",
                                     name + "@ " + toName + "()", "const " + name + "@ " + toName + "() const"};
    for (const std::string& decl : downDecls)
        r.engine->RegisterObjectMethod("Object", decl.c_str(), down, asCALL_CDECL_OBJFIRST);
    // The reverse casts sit on the subtype, so its type must be registered before this runs.
    for (const char* decl : {"Object@ opImplCast()", "const Object@ opImplCast() const", "Object@ toObject()",
                             "const Object@ toObject() const"})
        r.engine->RegisterObjectMethod(type, decl, up, asCALL_CDECL_OBJFIRST);
}
