// What the owner and parent bookkeeping needs to know of a ship's strength.
#pragma once

class generic_object;

struct ShipStrength {
    float strength = 0; // the design's scale squared
    bool military = false; // the design's hull class is 5 (combat) or above
};

// Set by the ship class: fills the strength of a ship (kind 3) and returns true; null or false for others.
using ShipStrengthQuery = bool (*)(const generic_object& ship, ShipStrength& out);
extern ShipStrengthQuery shipStrengthOf;
