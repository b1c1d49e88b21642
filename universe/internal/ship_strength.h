// What the owner and parent bookkeeping needs to know of a ship's strength.
#pragma once

class generic_object;

struct ShipStrength {
    float strength = 0; // the design's scale squared
    bool military = false; // the design's hull class is 5 (combat) or above
};

// Fills the strength of a ship (kind 3) and returns true; false for any other object, including one that only
// carries the ship kind (test doubles do). The ship class defines it, in the same library as the bookkeeping, so a
// plain call does: nothing is installed and nothing can be missed at start-up.
bool shipStrengthOf(const generic_object& ship, ShipStrength& out);
