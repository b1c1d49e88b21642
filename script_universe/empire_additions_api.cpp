// The resource and achievement types of the universe interface, the achievements' enumeration and the switch that
// lets a game award them.
#include "script_universe/internal/object_api.h"

#include "empire/achievements.h"
#include "script_universe/internal/universe_enums.h"

using namespace AngelScript;

// Both point at records of their registries and keep nothing alive.
void registerResourceType(const UniverseRegistrar& r) { r.type("Resource", asOBJ_REF | asOBJ_NOCOUNT); }

// The empire library declares `Achievement` with its members; the universe adds the switch and the enumeration.
void registerAchievements(const UniverseRegistrar& r)
{
    r.engine->RegisterGlobalProperty("bool canAchieve", &canAchieve);
    registerAchievementEnum(r);
}
