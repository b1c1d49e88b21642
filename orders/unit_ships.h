// What orders and the unit AI read of ships and stations beyond every object: their design's AI and docking
// settings, and their weapons.
#pragma once
#include <cstdint>

class generic_object;
class hull_list;
struct DesignSettings;

// When a design's ships dock by themselves (script enum "DockingMode"): the values of its `dockMode` setting.
enum DockingMode : uint8_t { DM_Never = 0, DM_Contested = 1, DM_Clear = 2 };

// The unit's current design: null for anything but a ship or station with a design. The ship keeps it alive.
const hull_list* unitDesign(const generic_object* unit);
// The settings of a design (null for none).
const DesignSettings* designSettings(const hull_list* design);
// The settings of the unit's current design, or null.
const DesignSettings* unitDesignSettings(const generic_object* unit);
// The largest range among a ship's weapons; 0 for other objects and ships without weapons.
float greatestWeaponRange(const generic_object* unit);
// Drops every weapon target a ship holds; nothing for other objects.
void ceaseFire(generic_object* unit);
