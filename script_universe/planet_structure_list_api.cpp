// `PlanetStructureList`: a script's view of a planet's structures that holds the planet's lock from `prepare` to
// the end of the variable's scope, so that the indexes it reads stay valid.
#include "script_universe/internal/object_api.h"

#include <algorithm>

#include "design/subsystem.h"
#include "script/script_exception.h"
#include "script_universe/internal/planet_api.h"
#include "script_universe/internal/scoped_helpers.h"
#include "universe/habitation.h"

using namespace AngelScript;

namespace {

const char* const unprepared = "PlanetStructureList needs prepared before being used";

// The engine releases the auto handle itself: the list takes a reference of its own.
void prepare(PlanetStructureList* list, objHabitation* planet)
{
    if (planet == list->planet)
        return;
    objHabitation* old = list->planet;
    if (old)
        old->unlock();
    if (planet)
        planet->addRef();
    if (old)
        releaseObject(old);
    list->planet = planet;
    if (planet)
        planet->lock();
}

// The planet the list shows, or null after raising the exception of an unprepared list.
const objHabitation* preparedPlanet(const PlanetStructureList* list)
{
    if (!list->planet)
        setScriptException(unprepared);
    return list->planet;
}

unsigned getCount(const PlanetStructureList* list)
{
    const objHabitation* planet = preparedPlanet(list);
    return planet ? unsigned(planet->getStructureTotal()) : 0;
}

unsigned getCountOf(const PlanetStructureList* list, const SubSystemDef* definition)
{
    const objHabitation* planet = preparedPlanet(list);
    return planet && definition ? unsigned(std::max(planet->getStructureCount(definition), 0)) : 0;
}

// The structure at the index, or null after raising the fitting exception.
const objHabitation::structEntry* entryAt(const PlanetStructureList* list, unsigned index)
{
    const objHabitation* planet = preparedPlanet(list);
    if (!planet)
        return nullptr;
    if (index >= planet->getStructureTotal()) {
        setScriptException("Invalid index when accessing planet structure list");
        return nullptr;
    }
    return &planet->getStructure(index);
}

const subSystem* getStructure(const PlanetStructureList* list, unsigned index)
{
    const objHabitation::structEntry* entry = entryAt(list, index);
    return entry ? entry->instance : nullptr;
}

const SysRef* getStructureState(const PlanetStructureList* list, unsigned index)
{
    const objHabitation::structEntry* entry = entryAt(list, index);
    return entry ? &entry->ref : nullptr;
}

} // namespace

void registerPlanetStructureListMembers(const UniverseRegistrar& r)
{
    r.methods("PlanetStructureList",
              {
                  onBoth("void prepare(const Planet@+)", asFUNCTION(prepare)),
                  onBoth("uint getCount() const", asFUNCTION(getCount)),
                  onBoth("uint getCount(const subSystemDef@) const", asFUNCTION(getCountOf)),
                  onBoth("const subSystem@ getStructure(uint) const", asFUNCTION(getStructure)),
                  onBoth("const SysRef@ getStructureState(uint) const", asFUNCTION(getStructureState)),
              });
}
