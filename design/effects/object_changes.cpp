// The research and population changes of effect natives.
#include "design/effects/internal/object_changes.h"

#include "empire/empire.h"
#include "universe/habitation.h"

void modResearchRate(empire* owner, float amount)
{
    if (owner)
        owner->modResearchRate(amount);
}

// A population left above the lowered maximum falls to it: through the planet's population change while an empire
// owns it, directly without one.
void changeMaxPopulation(generic_object& object, float amount)
{
    if (object.getKind() != kindPlanet)
        return;
    auto& planet = static_cast<objHabitation&>(object);
    planet.setMaxPopulation(planet.getMaxPopulation() + amount);
    const float excess = planet.getPopulation() - planet.getMaxPopulation();
    if (excess <= 0)
        return;
    if (isValidOwner(planet.getObjectOwner()))
        planet.modPopulation(planet.getOwnerLink(), -excess);
    else
        planet.setPopulation(planet.getMaxPopulation());
}
