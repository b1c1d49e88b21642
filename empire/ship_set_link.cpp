// The ship-set link's null default.
#include "empire/ship_set_link.h"

namespace {
ShipSetLink noShipSets;
}

UpwardLink<ShipSetLink> shipSetLink("shipSetLink", "render", noShipSets);
