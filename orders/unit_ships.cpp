// The ship side of units, read from the ships themselves.
#include "orders/unit_ships.h"

#include "design/hull_list.h"
#include "universe/hulled.h"

namespace {
// Every object of kind 3 is a ship or station (a client's replica included).
const objHulled* shipOf(const generic_object* unit)
{
    return unit && unit->getKind() == kindHulled ? static_cast<const objHulled*>(unit) : nullptr;
}
} // namespace

const hull_list* unitDesign(const generic_object* unit)
{
    const objHulled* ship = shipOf(unit);
    return ship ? ship->getHull() : nullptr;
}

const DesignSettings* designSettings(const hull_list* design) { return design ? &design->settings : nullptr; }

const DesignSettings* unitDesignSettings(const generic_object* unit) { return designSettings(unitDesign(unit)); }

float greatestWeaponRange(const generic_object* unit)
{
    const objHulled* ship = shipOf(unit);
    return ship ? ship->getMaxRange() : 0.f;
}

void ceaseFire(generic_object* unit)
{
    if (const objHulled* ship = shipOf(unit))
        const_cast<objHulled*>(ship)->ceaseFire();
}
