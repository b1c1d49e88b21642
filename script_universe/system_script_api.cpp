// The types of stars, oddities, systems and the galaxy in the universe interface, each with its casts, and the kind
// of an oddity.
#include "script_universe/internal/object_api.h"

#include "script_universe/internal/object_types.h"
#include "universe/galaxy.h"
#include "universe/oddity.h"
#include "universe/star.h"

void registerStarType(const UniverseRegistrar& r) { registerObjectSubtype<objStar>(r, "Star", "toStar"); }
namespace {
int oddityType(const objOddity* oddity) { return oddity->getOddityType(); }
} // namespace

void registerOddityType(const UniverseRegistrar& r)
{
    registerObjectSubtype<objOddity>(r, "Oddity", "toOddity");
    r.methods("Oddity", {onBoth("OddityType getOddityType() const", AngelScript::asFUNCTION(oddityType))});
}

// The galaxy is a system too: "toSystem()" on it gives the galaxy.
void registerSystemType(const UniverseRegistrar& r) { registerObjectSubtype<solarSystem>(r, "System", "toSystem"); }
void registerGalaxyType(const UniverseRegistrar& r) { registerObjectSubtype<objGalaxy>(r, "Galaxy", "toGalaxy"); }
