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
