// The types of stars, oddities, systems and the galaxy in the universe interface, each with its casts; who is
// present in a system, its tags and effects, what the client's render group knows of it, and the galaxy's systems.
#include "script_universe/internal/object_api.h"

#include <irrlicht/SColor.h>

#include "empire/empire.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_types.h"
#include "script_universe/internal/system_api.h"
#include "universe/effect_link.h"
#include "universe/galaxy.h"
#include "universe/graphics_link.h"
#include "universe/object_registry.h"
#include "universe/oddity.h"
#include "universe/star.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {

int oddityType(const objOddity* oddity) { return oddity->getOddityType(); }

// Each test reads one mask of the system and one of the empire, without a lock: the tick replaces a mask whole.
template <bool (solarSystem::*Test)(const ObjectOwner*) const>
bool presenceTest(const solarSystem* system, const empire* e)
{
    return (system->*Test)(e);
}

// The tags and effects change under the system's own lock, which a `SystemTags` walk holds.
bool hasTag(solarSystem* system, const ScriptString& tag)
{
    return guardNative<bool>(false, [&] {
        const SystemLockGuard hold(system);
        return system->hasTag(tag.wide());
    });
}

void addTag(solarSystem* system, const ScriptString& tag)
{
    guardNative([&] {
        const SystemLockGuard hold(system);
        system->addTag(tag.wide());
    });
}

void removeTag(solarSystem* system, const ScriptString& tag)
{
    guardNative([&] {
        const SystemLockGuard hold(system);
        system->removeTag(tag.wide());
    });
}

void addEffect(solarSystem* system, const EffectValue& effect)
{
    guardNative([&] {
        const SystemLockGuard hold(system);
        system->addEffect(effect);
    });
}

void removeEffect(solarSystem* system, const ScriptString& name)
{
    guardNative([&] {
        const SystemLockGuard hold(system);
        system->removeEffect(name.wide());
    });
}

// Without a render group: opaque white, and no intelligence time.
irr::video::SColor getRingColor(const solarSystem* system)
{
    unsigned colour = 0xFFFFFFFFu;
    float intel = 0;
    graphicsLink->systemRingState(system, colour, intel);
    return irr::video::SColor(colour);
}

float getLastIntel(const solarSystem* system)
{
    unsigned colour = 0xFFFFFFFFu;
    float intel = 0;
    graphicsLink->systemRingState(system, colour, intel);
    return intel;
}

// The engine adds the reference of the auto handle. Giving ours back first is safe: a running game never destroys
// a system, and the galaxy's children hold each one.
solarSystem* galaxySystemAt(const objGalaxy* galaxy, unsigned index)
{
    solarSystem* system = galaxy->grabSystemShared(index);
    if (system)
        releaseObject(system);
    return system;
}

unsigned galaxySystemCount(const objGalaxy* galaxy) { return galaxy->countSystemsShared(); }

objGalaxy* getGalaxy()
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    if (galaxy)
        galaxy->addRef();
    return galaxy;
}

unsigned getSystemCount() { return universeState.currentGalaxy ? universeState.currentGalaxy->countSystemsShared() : 0; }

// The list grows while scripts on other threads read it: the system comes out under the list's lock, with the
// caller's reference already added.
solarSystem* getSystem(unsigned index)
{
    solarSystem* system = universeState.currentGalaxy ? universeState.currentGalaxy->grabSystemShared(index) : nullptr;
    if (!system)
        setScriptException("Out-of-bounds index when getting galaxy child");
    return system;
}

} // namespace

void registerStarType(const UniverseRegistrar& r) { registerObjectSubtype<objStar>(r, "Star", "toStar"); }

void registerOddityType(const UniverseRegistrar& r)
{
    registerObjectSubtype<objOddity>(r, "Oddity", "toOddity");
    r.methods("Oddity", {onBoth("OddityType getOddityType() const", AngelScript::asFUNCTION(oddityType))});
}

// The galaxy is a system too: "toSystem()" on it gives the galaxy.
void registerSystemType(const UniverseRegistrar& r) { registerObjectSubtype<solarSystem>(r, "System", "toSystem"); }
void registerGalaxyType(const UniverseRegistrar& r) { registerObjectSubtype<objGalaxy>(r, "Galaxy", "toGalaxy"); }

void registerSystemMembers(const UniverseRegistrar& r)
{
    r.methods("System", {
        onBoth("bool isVisibleTo(Empire@) const", asFUNCTION(presenceTest<&solarSystem::isSystemVisibleTo>)),
        onBoth("bool hasExplored(Empire@) const", asFUNCTION(presenceTest<&solarSystem::hasExplored>)),
        onBoth("bool hasEnemiesOf(Empire@) const", asFUNCTION(presenceTest<&solarSystem::hasEnemiesOf>)),
        onBoth("bool hasEnemyMilitaryOf(Empire@) const", asFUNCTION(presenceTest<&solarSystem::hasEnemyMilitaryOf>)),
        onBoth("bool hasEnemyPlanetsOf(Empire@) const", asFUNCTION(presenceTest<&solarSystem::hasEnemyPlanetsOf>)),
        onBoth("bool hasMilitary(Empire@) const", asFUNCTION(presenceTest<&solarSystem::hasMilitary>)),
        onBoth("bool hasPlanets(Empire@) const", asFUNCTION(presenceTest<&solarSystem::hasPlanets>)),
        onBoth("bool isContestedFor(Empire@) const", asFUNCTION(presenceTest<&solarSystem::isContestedFor>)),
        onBoth("bool isBlockadedFor(Empire@) const", asFUNCTION(presenceTest<&solarSystem::isBlockadedFor>)),
        onBoth("bool hasTag(const string&)", asFUNCTION(hasTag)),
        serverOnly("void addTag(const string&)", asFUNCTION(addTag)),
        serverOnly("void removeTag(const string&)", asFUNCTION(removeTag)),
        clientOnly("Color getRingColor() const", asFUNCTION(getRingColor)),
        clientOnly("float getLastIntel() const", asFUNCTION(getLastIntel)),
    });
    r.methods("Galaxy", {
                            onBoth("System@+ getSystem(uint) const", asFUNCTION(galaxySystemAt)),
                            onBoth("uint getSystemCount() const", asFUNCTION(galaxySystemCount)),
                        });
    r.functions({
        onBoth("Galaxy@ getGalaxy()", asFUNCTION(getGalaxy)),
        onBoth("uint getSystemCount()", asFUNCTION(getSystemCount)),
        onBoth("System@ getSystem(uint)", asFUNCTION(getSystem)),
    });
}

void registerSystemEffects(const UniverseRegistrar& r)
{
    r.methods("System", {
                            serverOnly("void addEffect(const Effect&)", asFUNCTION(addEffect)),
                            serverOnly("void removeEffect(const string&)", asFUNCTION(removeEffect)),
                        });
}
