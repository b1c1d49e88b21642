// The scale limits of designs from the game settings.
#include "design/internal/hull_limits.h"

#include "app/game_settings.h"

HullScaleLimits hullScaleLimits;

void readHullScaleLimits()
{
    const HullScaleLimits defaults;
    hullScaleLimits.subsystemMin = getGameSetting(L"SS_MIN_SCALE", defaults.subsystemMin);
    hullScaleLimits.subsystemMax = getGameSetting(L"SS_MAX_SCALE", defaults.subsystemMax);
    hullScaleLimits.hullMin = getGameSetting(L"LIMIT_MIN_SCALE", defaults.hullMin);
    hullScaleLimits.hullMax = getGameSetting(L"LIMIT_MAX_SCALE", defaults.hullMax);
}
