// The ship side of units in use.
#include "orders/unit_ships.h"

namespace {
UnitShips noShips;
UnitShips* installed = &noShips;
} // namespace

UnitShips& unitShips() { return *installed; }

void installUnitShips(UnitShips* ships) { installed = ships ? ships : &noShips; }

const ShipDesignSettings* unitDesignSettings(const generic_object* unit)
{
    const UnitShips& ships = unitShips();
    return ships.settingsOf(ships.designOf(unit));
}
