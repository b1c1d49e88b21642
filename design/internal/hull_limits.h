// The scale limits of designs, read from the game settings when the game data loads.
#pragma once

struct HullScaleLimits {
    float subsystemMin = 0.25f, subsystemMax = 4.0f; // per entry, relative to the hull
    float hullMin = 0.0001f, hullMax = 0;            // a maximum of 0.0001 or less: none
};

// Reads SS_MIN_SCALE, SS_MAX_SCALE, LIMIT_MIN_SCALE and LIMIT_MAX_SCALE, with the defaults above when absent.
void readHullScaleLimits();
