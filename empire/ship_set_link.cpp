// The ship-set link's null default.
#include "empire/internal/ship_set_link.h"

namespace {
ShipSetLink noShipSets;
}

UpwardLink<ShipSetLink> shipSetLink("shipSetLink", nullptr, noShipSets);
