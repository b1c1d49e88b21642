// The client and GUI script interface's registrars. So far the math value types `vector` and `Color` on both
// engines (map scripts place systems and colour stars and gas with them); the rest of the interface is still to come.
#include "script_client/internal/script_client_registrars.h"

#include <angelscript.h>
#include <irrlicht/SColor.h>
#include <irrlicht/vector3d.h>

#include <cstdint>

#include <initializer_list>
#include <new>

#include "script/registration.h"
#include "script/script_engines.h"

using namespace AngelScript;
using irr::core::vector3df;
using irr::video::SColor;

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

void constructColourARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b, void* memory)
{
    new (memory) SColor(a, r, g, b);
}
void constructColourWord(uint32_t argb, void* memory) { new (memory) SColor(argb); }

// One 32-bit word 0xAARRGGBB; the byte properties name its bytes from the lowest up.
void registerColour(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Color", sizeof(SColor),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<SColor>());
    registerScriptProperties(engine, "Color", {{"uint8 B", 0}, {"uint8 G", 1}, {"uint8 R", 2}, {"uint8 A", 3}});
    registerScriptBehaviours(engine, "Color",
                             {
                                 {asBEHAVE_CONSTRUCT, "void f(uint8, uint8, uint8, uint8)",
                                  asFUNCTION(constructColourARGB), asCALL_CDECL_OBJLAST},
                                 {asBEHAVE_CONSTRUCT, "void f(uint32)", asFUNCTION(constructColourWord),
                                  asCALL_CDECL_OBJLAST},
                             });
}

} // namespace

void registerGuiScriptApi()
{
    for (asIScriptEngine* engine : {serverEngine, clientEngine}) {
        if (engine) {
            registerVector(engine);
            registerColour(engine);
        }
    }
}

void registerClientScriptApi() {}
