// What orders and the unit AI read of ships and stations beyond every object: the AI and docking settings of their
// design, and their weapons.
#pragma once
#include <cstdint>

class generic_object;
class hull_list;

// When a design's ships dock by themselves (script enum "DockingMode").
enum DockingMode : uint8_t { DM_Never = 0, DM_Contested = 1, DM_Clear = 2 };

// The settings of a design that its ships' handlers and orders read.
struct ShipDesignSettings {
    float targetScaleMin = 0, targetScaleMax = 0;
    bool targetScaleEnabled = false, targetScaleExclusive = false;
    float targetDamageMin = 0, targetDamageMax = 0;
    bool targetDamageEnabled = false, targetDamageExclusive = false;
    bool orbits = true;
    bool allowShipTargets = true, allowPlanetTargets = true;
    uint8_t dockMode = DM_Never;
    // The three dock targets: ships that can move, planets, and ships or stations that cannot.
    bool dockMobile = true, dockPlanets = true, dockImmobile = true;
};

// The ship side of units. The default knows no ships: no object has a design, a weapon range or weapon targets.
// Queries come from the processing thread that ticks the unit, under its system lock.
class UnitShips {
public:
    virtual ~UnitShips() = default;
    // The unit's current design: null for anything but a ship with a design.
    virtual const hull_list* designOf(const generic_object* unit) const { return nullptr; }
    // The settings of a design, valid while a ship holds the design; null for a null design.
    virtual const ShipDesignSettings* settingsOf(const hull_list* design) const { return nullptr; }
    // The largest range among the ship's weapons; 0 without weapons.
    virtual float greatestWeaponRange(const generic_object* ship) const { return 0; }
    // Drops every weapon target the ship holds.
    virtual void ceaseFire(generic_object* ship) {}
};

// The ship side in use; never null.
UnitShips& unitShips();
// Replaces it (null restores the default); at start-up, or between tests, with nothing simulating.
void installUnitShips(UnitShips* ships);

// The design settings of the unit's current design, or null.
const ShipDesignSettings* unitDesignSettings(const generic_object* unit);
