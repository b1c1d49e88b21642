// The scale limits of designs from the game settings.
#include "design/internal/hull_limits.h"

#include "app/game_settings.h"
#include "design/internal/design_state.h"

// Fills the shared limits in designState from four game settings, passing the matching member of a
// default-constructed HullScaleLimits as each one's default, so those defaults are kept in the
// struct alone.
void readHullScaleLimits()
{
    const HullScaleLimits defaults;
    designState.hullScaleLimits.subsystemMin = getGameSetting(L"SS_MIN_SCALE", defaults.subsystemMin);
    designState.hullScaleLimits.subsystemMax = getGameSetting(L"SS_MAX_SCALE", defaults.subsystemMax);
    designState.hullScaleLimits.hullMin = getGameSetting(L"LIMIT_MIN_SCALE", defaults.hullMin);
    designState.hullScaleLimits.hullMax = getGameSetting(L"LIMIT_MAX_SCALE", defaults.hullMax);
}
