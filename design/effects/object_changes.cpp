// The research and population changes of effect natives.
#include "design/effects/object_changes.h"

#include "empire/empire.h"
#include "universe/generic_object.h"

void modResearchRate(empire* owner, float amount)
{
    if (owner)
        owner->modResearchRate(amount);
}

void changeMaxPopulation(generic_object& planet, float amount)
{
    if (planet.getKind() != kindPlanet)
        return;
    // PLANET-API: filled in when planets land
}
