// The client and GUI script interface's registrars. So far the math value type `vector` on both engines (map
// scripts place systems with it); the rest of the interface is still to come.
#include "script_client/internal/script_client_registrars.h"

#include <angelscript.h>
#include <irrlicht/vector3d.h>

#include <initializer_list>
#include <new>

#include "script/registration.h"
#include "script/script_engines.h"

using namespace AngelScript;
using irr::core::vector3df;

namespace {

void constructVector(void* memory) { new (memory) vector3df(); }
void constructVectorXYZ(float x, float y, float z, void* memory) { new (memory) vector3df(x, y, z); }
void copyVector(const vector3df& other, void* memory) { new (memory) vector3df(other); }

void registerVector(asIScriptEngine* engine)
{
    engine->RegisterObjectType("vector", sizeof(vector3df),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS | asGetTypeTraits<vector3df>());
    registerScriptBehaviours(
        engine, "vector",
        {
            {asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(constructVector), asCALL_CDECL_OBJLAST},
            {asBEHAVE_CONSTRUCT, "void f(float, float, float)", asFUNCTION(constructVectorXYZ), asCALL_CDECL_OBJLAST},
            {asBEHAVE_CONSTRUCT, "void f(const vector &in)", asFUNCTION(copyVector), asCALL_CDECL_OBJLAST},
        });
    registerScriptProperties(engine, "vector",
                             {
                                 {"float x", asOFFSET(vector3df, X)},
                                 {"float y", asOFFSET(vector3df, Y)},
                                 {"float z", asOFFSET(vector3df, Z)},
                             });
}

} // namespace

void registerGuiScriptApi()
{
    for (asIScriptEngine* engine : {serverEngine, clientEngine})
        if (engine)
            registerVector(engine);
}

void registerClientScriptApi() {}
