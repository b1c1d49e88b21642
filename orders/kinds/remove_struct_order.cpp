// Removing a planet structure by its instance.
#include "orders/kinds/internal/remove_struct_order.h"

#include "universe/habitation.h"

// Removes the structure whose instance pointer matches from the planet and ends in one step, also
// when the unit is no planet or no structure matches.
int remove_struct_order::execute(generic_object* unit)
{
    if (!unit || unit->getKind() != kindPlanet)
        return orderDone;
    auto* planet = static_cast<objHabitation*>(unit);
    for (size_t i = 0; i < planet->getStructureTotal(); ++i) {
        if (planet->getStructure(i).instance == structure) {
            planet->removeStructure(unsigned(i));
            break;
        }
    }
    return orderDone;
}
