// The construction items that scripts and clients ask an object to queue.
#include "orders/construction_requests.h"

#include "orders/construction/ship_constructible.h"
#include "orders/construction/internal/structure_constructible.h"
#include "universe/habitation.h"

// Checks the arguments of each request before making an item, so that a null design, a count of
// zero or an index past the last structure gives null.
constructible* createShipConstructible(hull_list* design, unsigned count)
{
    if (!design || count == 0)
        return nullptr;
    return new ShipConstructible(design, count);
}

constructible* createStructureConstructible(const SubSystemDef* definition, objHabitation* planet)
{
    if (!definition || !planet)
        return nullptr;
    return new StructureConstructible(definition, planet);
}

constructible* createRebuildStructureConstructible(objHabitation* planet, unsigned index)
{
    if (!planet || index >= planet->getStructureTotal())
        return nullptr;
    try {
        return new RebuildStructureConstructible(planet->getStructure(index).instance, planet);
    } catch (const InvalidConstruct&) {
        // The constructor reports a rebuild without improvement by throwing; here it becomes the
        // same null as other refusals. Other exceptions pass through to the caller.
        return nullptr;
    }
}
