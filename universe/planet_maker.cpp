// New planets: their orbit, name, type and first conditions; and the conditions map scripts add.
#include <cmath>

#include "foundation/number_display.h"
#include "foundation/random.h"
#include "universe/empire_link.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/internal/maker_steps.h"
#include "universe/internal/orbit_makers.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/planet_types.h"
#include "universe/solar_system.h"

namespace {

// The system counts the planets made in it: the count is the planet's Roman numeral.
std::wstring nextPlanetName(solarSystem& system, empire* owner)
{
    StatsTable* table = system.getStats();
    if (!table)
        return system.name;
    Stats& stats = table->get(owner);
    float& made = stats.value(L"planets");
    made += 1.f;
    ++stats.planetCount;
    return system.name + L" " + toRomanNumeral(unsigned(made));
}

// An index outside the table, negative ones included, falls through to a random draw. An index in
// range is taken as it is, even when that type is constructed.
const PlanetPhysicalType* typeFor(const Planet_Desc& desc)
{
    if (desc.planetType >= 0 && unsigned(desc.planetType) < getPlanetTypeCount())
        return getPlanetType(unsigned(desc.planetType));
    return drawPlanetType(true);
}

// Tags are compared by pointer, which works because both sets hold interned texts. A condition
// without tags passes for every type.
bool typeAdmits(const PlanetPhysicalType& type, const planetCondition& condition)
{
    for (const std::wstring* tag : condition.tags)
        if (!type.tags.count(tag))
            return false;
    return true;
}

// Two draws from the whole condition table; a draw the type does not admit, or the planet has, adds nothing.
void drawFirstConditions(objHabitation& planet)
{
    const unsigned count = getPlanetConditionCount();
    // With no conditions loaded, the unsigned count - 1 below would wrap round to a huge index.
    if (count == 0)
        return;
    for (int draw = 0; draw < 2; ++draw) {
        const planetCondition* condition = getPlanetCondition(mtRandomMax(count - 1));
        if (planet.findCondition(condition) < 0 && typeAdmits(*planet.getPhysicalType(), *condition))
            planet.addCondition(condition);
    }
}

// Tries up to four draws and stops at the first condition the planet lacks; when all four hit ones
// it has, nothing is added. Tags need no check here, since the type's lists were matched against
// them at load.
void addConditionFrom(objHabitation& planet, const std::vector<planetCondition*>& list)
{
    if (list.empty())
        return;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const planetCondition* condition = list[mtRandomMax(unsigned(list.size() - 1))];
        if (planet.findCondition(condition) < 0) {
            planet.addCondition(condition);
            return;
        }
    }
}

} // namespace

objHabitation* makePlanetCore(const Planet_Desc& desc, solarSystem* system)
{
    if (!system)
        return nullptr;
    irr::core::vector3df at;
    float extent = 0;
    std::unique_ptr<MoveHandler> mover = makeOrbitMover(desc.orbit, at, extent);
    auto* planet = new objHabitation(std::move(mover), empireOf(empireLink->noOwnerEmpire()));
    // The system must reach about 1.22 times the orbit's extent: an extent of 100 gives the root
    // of 15000, about 122.5.
    growSystem(*system, std::sqrt(extent * extent * 1.5f));
    planet->setParent(system);
    planet->position = at;
    planet->radius = desc.PlanetRadius;
    planet->setBaseMass(desc.PlanetMass);
    planet->addStructureSpace(desc.PlanetRadius * desc.PlanetRadius);
    planet->name = nextPlanetName(*system, planet->getOwner());
    // The type must be set before conditions are drawn, because the draw dereferences it. It is
    // not null: an empty table yields the placeholder.
    planet->setPhysicalType(typeFor(desc));
    if (desc.RandomConditions)
        drawFirstConditions(*planet);
    // This zero-length tick runs after type and conditions are set, and before the graphics are
    // made and the planet is announced.
    planet->tick(0);
    graphicsLink->createPlanetGraphics(planet);
    announceCreation(planet);
    return planet;
}

void addRandomCondition(objHabitation& planet) { addConditionFrom(planet, planet.getPhysicalType()->allConditions); }

void addPositiveCondition(objHabitation& planet)
{
    addConditionFrom(planet, planet.getPhysicalType()->positiveConditions);
}

void addNegativeCondition(objHabitation& planet)
{
    addConditionFrom(planet, planet.getPhysicalType()->negativeConditions);
}
