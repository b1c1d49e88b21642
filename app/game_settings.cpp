// The game settings table.
#include "app/game_settings.h"

NamedRegistry<float>& gameSettings()
{
    static NamedRegistry<float> table; // built on first use, so code that runs before main finds it
    return table;
}

void setGameSetting(const std::wstring& name, float value)
{
    getOrAddNamedFloat(gameSettings(), name).value = value;
}

bool findGameSetting(const std::wstring& name, float& value)
{
    NamedRegistry<float>& table = gameSettings();
    const int at = table.find(name);
    if (at < 0)
        return false;
    value = table[size_t(at)].value;
    return true;
}

float getGameSetting(const std::wstring& name, float fallback)
{
    findGameSetting(name, fallback);
    return fallback;
}
