// The universe script interface on one engine: every type, enumeration and method in an order that registers each
// type before the first declaration that names it. Both engines see the same declarations except where a row says
// otherwise; the client engine binds its own natives for the client variants.
#include "script_universe/internal/object_script_api.h"

#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_types.h"
#include "script_universe/internal/planet_api.h"
#include "script_universe/internal/scoped_helpers.h"
#include "script_universe/internal/system_api.h"
#include "script_universe/internal/universe_enums.h"

namespace {

void registerStateAndObject(const UniverseRegistrar& r)
{
    registerStateType(r);
    registerObjectTypeName(r);
    registerStanceEnum(r);
    registerObjectAISettings(r);
    registerStateObjectMethods(r);
    registerObjectBehaviours(r);
    registerObjectProperties(r);
    registerObjectIdentity(r);
    registerObjectStateMethods(r);
    registerObjectFlagEnum(r);
    registerObjectFlags(r);
    registerObjectMotion(r);
    registerObjectQueue(r);
    registerObjectDocking(r);
    registerObjectStats(r);
    registerObjDockedList(r);
}

// Ships, designs and orders; the members of HullLayout, HullStats, the order descriptors and HulledObj, and the
// client's temporary hull, belong here in this order.
void registerShipsAndDesigns(const UniverseRegistrar& r)
{
    registerHulledObjType(r);
    registerSubSystemEnums(r);
    registerHullStatsType(r);
    registerOrderEnums(r);
    registerOrderDescriptorTypes(r);
    registerHullLayoutMembers(r);
    registerTempHullFunctions(r);
}

// Planets, then stars, oddities and systems (with the object's system), the views that lock them and the galaxy;
// the members of each type follow its type.
void registerPlanetsAndSystems(const UniverseRegistrar& r)
{
    registerPlanetType(r);
    registerPlanetTables(r);
    registerPlanetStructureList(r);
    registerPlanetMembers(r);
    registerPlanetStructureListMembers(r);
    registerStarType(r);
    registerOddityEnum(r);
    registerOddityType(r);
    registerSystemType(r);
    registerObjectCurrentSystem(r);
    registerSystemViews(r);
    registerEmpireAdditions(r);
    registerGalaxyType(r);
    registerSystemMembers(r);
    registerGalaxySystemList(r);
    registerObjectLookup(r);
    registerAiTargets(r);
}

// Effects (server engine), the system's tags, timed effects, resources and achievements.
void registerEffectsAndRecords(const UniverseRegistrar& r)
{
    registerEffectType(r);
    registerSystemEffects(r);
    registerSystemTags(r);
    registerTimedEffectEnum(r);
    registerObjectTimedEffects(r);
    registerResourceType(r);
    registerAchievements(r);
    registerHulledObjMembers(r);
}

} // namespace

void registerObjectScriptAPI(AngelScript::asIScriptEngine* engine, bool server)
{
    if (!engine)
        return;
    const UniverseRegistrar r(engine, server);
    registerStateAndObject(r);
    registerShipsAndDesigns(r);
    registerPlanetsAndSystems(r);
    registerEffectsAndRecords(r);
}
