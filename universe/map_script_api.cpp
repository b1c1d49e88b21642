// The map-description script interface: the description types that map scripts fill and the makers they call.
// So far systems and stars.
#include "universe/internal/map_script_api.h"

#include <angelscript.h>

#include <new>

#include "script/registration.h"
#include "script/script_engines.h"
#include "universe/galaxy.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/star.h"

using namespace AngelScript;

namespace {

template <class T>
void construct(void* memory)
{
    new (memory) T();
}

template <class T>
void destruct(T* value)
{
    value->~T();
}

template <class T>
void registerDescription(asIScriptEngine* engine, const char* name)
{
    engine->RegisterObjectType(name, sizeof(T), asOBJ_VALUE | asGetTypeTraits<T>());
    registerScriptBehaviours(engine, name,
                             {
                                 {asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct<T>), asCALL_CDECL_OBJLAST},
                                 {asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destruct<T>), asCALL_CDECL_OBJLAST},
                             });
}

// The galaxy handle is the script's to give up; the session holds its own reference meanwhile.
solarSystem* scriptMakeSystem(objGalaxy* galaxy, const System_Desc& desc)
{
    solarSystem* system = makeSystem(galaxy, desc);
    if (galaxy)
        releaseObject(galaxy);
    return system;
}

solarSystem* scriptCreateSystem(objGalaxy* galaxy, const System_Desc& desc)
{
    return galaxy->createSystem([&desc](objGalaxy& g) { return makeSystem(&g, desc); });
}

objStar* scriptMakeStar(solarSystem* system, const Star_Desc& desc) { return makeStar(system, desc); }

void registerSystemDesc(asIScriptEngine* engine)
{
    registerDescription<System_Desc>(engine, "System_Desc");
    registerScriptProperties(engine, "System_Desc",
                             {
                                 {"vector Position", asOFFSET(System_Desc, Position)},
                                 {"bool AutoStar", asOFFSET(System_Desc, AutoStar)},
                                 {"float StartRadius", asOFFSET(System_Desc, StartRadius)},
                             });
    registerScriptFunctions(engine, {{"System@+ makeSystem(Galaxy@, const System_Desc &)", asFUNCTION(scriptMakeSystem)}});
    registerScriptMethods(engine, "Galaxy",
                          {{"System@+ createSystem(const System_Desc &)", asFUNCTION(scriptCreateSystem),
                            asCALL_CDECL_OBJFIRST}});
}

void registerStarDesc(asIScriptEngine* engine)
{
    registerDescription<Star_Desc>(engine, "Star_Desc");
    registerScriptProperties(engine, "Star_Desc",
                             {
                                 {"float Temperature", asOFFSET(Star_Desc, Temperature)},
                                 {"float Radius", asOFFSET(Star_Desc, Radius)},
                                 {"float Brightness", asOFFSET(Star_Desc, Brightness)},
                             });
    registerScriptMethods(engine, "System",
                          {{"Star@+ makeStar(const Star_Desc &)", asFUNCTION(scriptMakeStar), asCALL_CDECL_OBJFIRST}});
}

} // namespace

void registerMapScriptAPI()
{
    if (!serverEngine)
        return;
    registerStarDesc(serverEngine);
    registerSystemDesc(serverEngine);
}
