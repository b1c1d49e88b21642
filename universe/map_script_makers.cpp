// The makers map scripts call with their descriptions, and the script helpers around them.
#include <angelscript.h>
#include <irrlicht/SColor.h>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/system_lock.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/internal/map_script_registration.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/oddity.h"
#include "universe/planet_types.h"
#include "universe/star.h"

using namespace AngelScript;

namespace {

// While the game runs other threads tick the system: its makers then hold its lock. A map being made is this
// thread's alone.
class MakerLock {
public:
    // The choice to lock is made once and kept in `held`, so the destructor unlocks exactly what
    // was locked even if `galaxyLive` changes in between. A null system takes no lock.
    explicit MakerLock(solarSystem* system)
        : held(system && appState.galaxyLive.load(std::memory_order_acquire) ? system : nullptr)
    {
        if (held)
            lockSystem(held, false);
    }
    ~MakerLock()
    {
        if (held)
            unlockSystem(held);
    }
    MakerLock(const MakerLock&) = delete;
    MakerLock& operator=(const MakerLock&) = delete;

private:
    solarSystem* held;
};

// A maker runs under the system's lock; an allocation failure becomes a script exception and a null handle.
template <class Result, class Make>
Result* makeLocked(solarSystem* system, Make&& make)
{
    // The lock lives inside the guarded callable, so an exception leaving `make` unwinds through
    // its destructor and the system is unlocked before the guard turns the failure into a script
    // exception.
    return guardNative<Result*>(nullptr, [&] {
        MakerLock hold(system);
        return make();
    });
}

irr::video::SColor blackBodyColour(float kelvin) { return irr::video::SColor(getBlackBodyColor(kelvin)); }

// Registered as `Object@+`, so the engine itself adds the script's reference to the returned
// object; an `addRef` here would be one too many.
generic_object* scriptMakeShip(solarSystem* system, const Hull_Desc& desc)
{
    return makeLocked<generic_object>(system, [&] { return makeShipCore(desc, system); });
}

objHabitation* scriptMakePlanet(solarSystem* system, const Planet_Desc& desc)
{
    return makeLocked<objHabitation>(system, [&] { return makePlanetCore(desc, system); });
}

objStar* scriptMakeStar(solarSystem* system, const Star_Desc& desc)
{
    return makeLocked<objStar>(system, [&] { return makeStar(system, desc); });
}

// "Object@" (not an auto handle): the caller's reference is added here.
generic_object* scriptMakeOddity(solarSystem* system, const Oddity_Desc& desc)
{
    objOddity* oddity = makeLocked<objOddity>(system, [&] { return makeOddity(system, desc); });
    // Null comes back for an id that names no oddity or after a failed allocation, and then there
    // is no count to raise.
    if (oddity)
        oddity->addRef();
    return oddity;
}

// The script hands over its galaxy handle: released here.
solarSystem* scriptMakeSystem(objGalaxy* galaxy, const System_Desc& desc)
{
    // No system lock is taken, since the system does not exist before this call. The galaxy is
    // released only after the guard returns, so its handle keeps it alive during the making and is
    // given back on failure too.
    solarSystem* system = guardNative<solarSystem*>(nullptr, [&] { return makeSystem(galaxy, desc); });
    if (galaxy)
        releaseObject(galaxy);
    return system;
}

// The galaxy is the object the method is called on, not a handle argument, so nothing is released
// here, unlike in `scriptMakeSystem`.
solarSystem* scriptCreateSystem(objGalaxy* galaxy, const System_Desc& desc)
{
    return guardNative<solarSystem*>(nullptr, [&] {
        return galaxy->createSystem([&desc](objGalaxy& g) { return makeSystem(&g, desc); });
    });
}

// The script hands over its string handle: released here.
int planetTypeID(const ScriptString* name)
{
    // A null handle carries no reference, so this path returns without a release.
    if (!name) {
        setScriptException("null string@ passed to getPlanetTypeID");
        return -1;
    }
    // The lookup reads the string, so it must come before the release, which may free it.
    const int index = findPlanetPhysicalType(name->wide());
    name->release();
    return index;
}

void gasSprite(const ScriptString& material, float size, const irr::core::vector3df& position,
               irr::video::SColor colour, float fadeDistance)
{
    guardNative([&] { createGalaxyGasSprite(material.wide(), size, position, colour.color, fadeDistance); });
}

// The object-first convention passes the system as the native's first argument, which is why each
// maker registered through here takes a `solarSystem*` before its description.
void systemMethod(asIScriptEngine* engine, const char* decl, const asSFuncPtr& native)
{
    registerScriptMethods(engine, "System", {{decl, native, asCALL_CDECL_OBJFIRST}});
}

} // namespace

void registerBlackBodyColour(asIScriptEngine* engine)
{
    registerScriptFunctions(engine, {{"Color getBlackBodyColor(float)", asFUNCTION(blackBodyColour)}});
}

void registerShipMaker(asIScriptEngine* engine)
{
    systemMethod(engine, "Object@+ makeShip(const Hull_Desc &)", asFUNCTION(scriptMakeShip));
}

void registerPlanetMakers(asIScriptEngine* engine)
{
    registerScriptFunctions(engine, {{"int getPlanetTypeID(const string@)", asFUNCTION(planetTypeID)}});
    // These methods take no script arguments, so the planet is the only thing passed to the
    // native.
    registerScriptMethods(engine, "Planet",
                          {
                              {"void addRandomCondition()", asFUNCTION(addRandomCondition), asCALL_CDECL_OBJLAST},
                              {"void addPositiveCondition()", asFUNCTION(addPositiveCondition), asCALL_CDECL_OBJLAST},
                              {"void addNegativeCondition()", asFUNCTION(addNegativeCondition), asCALL_CDECL_OBJLAST},
                          });
    systemMethod(engine, "Planet@+ makePlanet(const Planet_Desc &)", asFUNCTION(scriptMakePlanet));
}

void registerStarMaker(asIScriptEngine* engine)
{
    systemMethod(engine, "Star@+ makeStar(const Star_Desc &)", asFUNCTION(scriptMakeStar));
}

void registerOddityMaker(asIScriptEngine* engine)
{
    // The handle has no `+` because `scriptMakeOddity` adds the reference itself; with `Object@+`
    // the engine would add a second one that the script never gives back.
    systemMethod(engine, "Object@ makeOddity(const Oddity_Desc &)", asFUNCTION(scriptMakeOddity));
}

void registerSystemMakers(asIScriptEngine* engine)
{
    // `Galaxy@` without `+` leaves the argument's reference to the native, which is what the
    // release in `scriptMakeSystem` answers. Changing either side alone would unbalance the
    // galaxy's count.
    registerScriptFunctions(engine,
                            {{"System@+ makeSystem(Galaxy@, const System_Desc &)", asFUNCTION(scriptMakeSystem)}});
    registerScriptMethods(engine, "Galaxy",
                          {{"System@+ createSystem(const System_Desc &)", asFUNCTION(scriptCreateSystem),
                            asCALL_CDECL_OBJFIRST}});
}

void registerGasSprites(asIScriptEngine* engine)
{
    // The material is passed by reference, not as a handle, so `gasSprite` has no string to
    // release, unlike `planetTypeID`.
    registerScriptFunctions(engine,
                            {{"void createGalaxyGasSprite(const string &, float, const vector &in, Color, float)",
                              asFUNCTION(gasSprite)}});
}
