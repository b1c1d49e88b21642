// The research and population changes of effect natives.
#include "design/effects/object_changes.h"

#include "empire/empire.h"
#include "universe/generic_object.h"

void modResearchRate(empire* owner, float amount)
{
    if (owner)
        owner->modResearchRate(amount);
}

// Only planets have a population, and no planet class is built yet: every object is left alone.
void changeMaxPopulation(generic_object& planet, float amount)
{
    if (planet.getKind() != kindPlanet)
        return;
}
