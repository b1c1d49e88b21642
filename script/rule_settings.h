// Game settings that the loader copies into process-wide values for the ship design check, the solar-system tick
// and the ship construction items.
#pragma once
#include "foundation/named_registry.h"

// Written by the loader thread before the session's done flag; read-only while the game runs.
struct RuleSettings {
    float shipScaleMin = 0.25f;       // "SS_MIN_SCALE"
    float shipScaleMax = 4.0f;        // "SS_MAX_SCALE"
    float shipScaleLimitMin = 0.0001f; // "LIMIT_MIN_SCALE"
    float shipScaleLimitMax = 0;      // "LIMIT_MAX_SCALE"
    float blockadeRatio = 2.0f;       // 0 when "GAME_BLOCKADES" is 0, else "GAME_BLOCKADE_RATIO"
    int shipLimit = 0;                // "LIMIT_SHIPS", truncated toward zero
};

// Both lists end with the union of their names; a name in both keeps the game setting's value in both.
void mergeSettingsAndConstants(NamedRegistry<float>& gameSettings, NamedRegistry<float>& constants);

// Reads the rule values from the merged game settings, each with its default when absent.
RuleSettings readRuleSettings(NamedRegistry<float>& gameSettings);
