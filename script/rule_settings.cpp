// The rule values copied from the game settings when a session loads its data.
#include "script/rule_settings.h"

#include <cmath>
#include <limits>


namespace {

float settingOr(NamedRegistry<float>& settings, const wchar_t* name, float fallback)
{
    const int at = settings.find(name);
    return at < 0 ? fallback : settings[size_t(at)].value;
}

// Copies every element of `from` into `to` (get-or-add, then the value).
void copyInto(const NamedRegistry<float>& from, NamedRegistry<float>& to)
{
    for (const NamedVar<float>& element : from)
        getOrAddNamedFloat(to, element.name).value = element.value;
}

// Toward zero; a value beyond the int range (or not a number) from a damaged settings file is held at the range.
int truncated(float value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(double(value));
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(t);
}

} // namespace

void mergeSettingsAndConstants(NamedRegistry<float>& gameSettings, NamedRegistry<float>& constants)
{
    copyInto(gameSettings, constants);
    copyInto(constants, gameSettings);
}

RuleSettings readRuleSettings(NamedRegistry<float>& settings)
{
    RuleSettings r;
    r.shipScaleMin = settingOr(settings, L"SS_MIN_SCALE", r.shipScaleMin);
    r.shipScaleMax = settingOr(settings, L"SS_MAX_SCALE", r.shipScaleMax);
    r.shipScaleLimitMin = settingOr(settings, L"LIMIT_MIN_SCALE", r.shipScaleLimitMin);
    r.shipScaleLimitMax = settingOr(settings, L"LIMIT_MAX_SCALE", r.shipScaleLimitMax);
    const bool blockadesOff = settings.find(L"GAME_BLOCKADES") >= 0 && settingOr(settings, L"GAME_BLOCKADES", 1) == 0;
    r.blockadeRatio = blockadesOff ? 0 : settingOr(settings, L"GAME_BLOCKADE_RATIO", r.blockadeRatio);
    r.shipLimit = truncated(settingOr(settings, L"LIMIT_SHIPS", 0));
    return r;
}
