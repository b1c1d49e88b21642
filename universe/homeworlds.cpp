// The homeworlds of a new game's empires: the map's hook, or a plain planet when the hook is missing or fails.
#include "universe/internal/homeworlds.h"

#include <algorithm>

#include <angelscript.h>

#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_limits.h"
#include "script/script_state.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_owner.h"
#include "universe/solar_system.h"

using namespace AngelScript;

namespace {

asIScriptFunction* findHomeworldHook()
{
    asIScriptModule* map = scriptState.serverEngine ? scriptState.serverEngine->GetModule("map", asGM_ONLY_IF_EXISTS) : nullptr;
    return map ? map->GetFunctionByDecl("Planet@ setupHomeworld(System@, Empire@)") : nullptr;
}

// The hook's planet with a reference of ours (it may return none); false when it could not run to its end.
bool callHomeworldHook(asIScriptFunction* hook, solarSystem* system, ObjectOwner* e, generic_object*& home)
{
    home = nullptr;
    HookCall call(hook);
    if (!call)
        return false;
    passBorrowedObject(call.get(), 0, system);
    passBorrowedObject(call.get(), 1, empireOf(e));
    ScriptRunLimit limit(call.get(), mapScriptTimeLimit);
    if (!call.execute()) {
        if (limit.exceeded())
            logError("Map Error: setupHomeworld was stopped: %s\n", limit.why().c_str());
        return false;
    }
    home = static_cast<generic_object*>(call->GetReturnObject());
    if (home)
        home->addRef();
    call->Unprepare(); // the context would hold the planet until its next call
    return true;
}

// A plain planet with the description's defaults, owned by the empire. The special empires need none.
generic_object* makeFallbackHomeworld(solarSystem* system, ObjectOwner* e)
{
    if (!isValidOwner(e))
        return nullptr;
    objHabitation* planet = makePlanetCore(Planet_Desc(), system);
    planet->setOwner(e->asEmpire());
    planet->addRef();
    return planet;
}

// The galaxy took its measure before the homeworlds; a homeworld (or what the map's hook adds beside it) may have
// grown its system since. The galaxy grows to match, as a loaded game measures it from the grown systems.
void takeInGrownSystems(objGalaxy& galaxy)
{
    for (unsigned i = 0, n = galaxy.getSystemCount(); i < n; ++i) {
        const solarSystem* system = galaxy.getSystem(i);
        galaxy.radius = std::max(galaxy.radius, system->position.getLength() + system->radius + 1000.f);
    }
}

} // namespace

void countStartingPresence(objGalaxy& galaxy)
{
    for (generic_object* object : galaxy.getChildren())
        if (object->getKind() != kindSystem)
            object->joinParentStats();
    for (unsigned i = 0, n = galaxy.getSystemCount(); i < n; ++i)
        for (generic_object* object : galaxy.getSystem(i)->getChildren())
            object->joinParentStats();
}

generic_object* setupHomeworlds(objGalaxy& galaxy)
{
    const unsigned systems = galaxy.getSystemCount();
    if (systems == 0)
        return nullptr;
    logInfo("Placing homeworlds in a galaxy of %u systems\n", systems);
    asIScriptFunction* hook = findHomeworldHook();
    EmpireLink& empires = *empireLink;
    ObjectOwner* player = empires.playerEmpire();
    generic_object* playerHome = nullptr;
    for (int i = 0, n = empires.empireCount(); i < n; ++i) {
        ObjectOwner* e = empires.empireAt(i);
        solarSystem* system = galaxy.getSystem(mtRandomMax(systems - 1));
        generic_object* home = nullptr;
        if (!hook || !callHomeworldHook(hook, system, e, home))
            home = makeFallbackHomeworld(system, e);
        if (home)
            logInfo("Homeworld of %s: %s\n", toNarrow(e->ownerName()).c_str(), toNarrow(home->name).c_str());
        if (home && e == player && !playerHome)
            playerHome = home;
        else if (home)
            releaseObject(home);
    }
    takeInGrownSystems(galaxy);
    countStartingPresence(galaxy);
    return playerHome;
}

generic_object* firstPlanetOf(objGalaxy& galaxy, const ObjectOwner& owner)
{
    generic_object* first = nullptr;
    for (unsigned i = 0, n = galaxy.getSystemCount(); i < n; ++i) {
        solarSystem* system = galaxy.getSystem(i);
        const SystemLockGuard hold(system);
        for (generic_object* object : system->getChildren())
            if (object->getKind() == kindPlanet && object->getObjectOwner() == &owner &&
                (!first || object->getUID() < first->getUID()))
                first = object;
    }
    return first;
}
