// The universe script interface's registrar: so far the object types that map scripts handle (objects, stars,
// oddities, systems, the galaxy, planets and ships), each a counted reference type, and what effect scripts use of
// them.
#include "script_universe/internal/object_script_api.h"

#include <angelscript.h>

#include "script/registration.h"
#include "script_universe/object_effect_api.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_registry.h"
#include "universe/oddity.h"
#include "universe/star.h"

using namespace AngelScript;

namespace {

// Per concrete type, so that the script's pointer is converted to the object base correctly.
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

template <class T>
void registerObjectType(asIScriptEngine* engine, const char* name)
{
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    registerScriptBehaviours(engine, name,
                             {
                                 {asBEHAVE_ADDREF, "void f()", asFUNCTION(addReference<T>), asCALL_CDECL_OBJFIRST},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseReference<T>), asCALL_CDECL_OBJFIRST},
                             });
}

int oddityType(const objOddity* oddity) { return oddity->getOddityType(); }

void registerOddityType(asIScriptEngine* engine)
{
    registerScriptEnum(engine, "OddityType", {{"ODT_Asteroid", ODT_Asteroid}, {"ODT_Comet", ODT_Comet}});
    registerObjectType<objOddity>(engine, "Oddity");
    registerScriptMethods(engine, "Oddity",
                          {{"OddityType getOddityType() const", asFUNCTION(oddityType), asCALL_CDECL_OBJFIRST}});
}

} // namespace

void registerObjectScriptAPI(asIScriptEngine* engine, bool server)
{
    if (!engine)
        return;
    registerObjectType<generic_object>(engine, "Object");
    registerObjectType<objStar>(engine, "Star");
    registerOddityType(engine);
    registerObjectType<solarSystem>(engine, "System");
    registerObjectType<objGalaxy>(engine, "Galaxy");
    registerObjectType<objHabitation>(engine, "Planet");
    registerObjectType<objHulled>(engine, "HulledObj");
    registerObjectEffectAPI(engine, server);
}
