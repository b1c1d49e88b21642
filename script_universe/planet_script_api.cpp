// The planet types of the universe interface: `Planet` with its casts, and the planet conditions and physical types
// that the planet tables own (their handles keep nothing alive).
#include "script_universe/internal/object_api.h"

#include "script_universe/internal/object_types.h"
#include "universe/habitation.h"

using namespace AngelScript;

void registerPlanetType(const UniverseRegistrar& r) { registerObjectSubtype<objHabitation>(r, "Planet", "toPlanet"); }

void registerPlanetTables(const UniverseRegistrar& r)
{
    r.type("PlanetCondition", asOBJ_REF | asOBJ_NOCOUNT);
    r.type("PlanetType", asOBJ_REF | asOBJ_NOCOUNT);
}
