// The fleet link's null default.
#include "empire/fleet_link.h"

namespace {
FleetLink noFleets;
}

UpwardLink<FleetLink> fleetLink("fleetLink", "orders", noFleets);
