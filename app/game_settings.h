// The game settings: named values such as SYSTEM_COUNT, AI_COUNT and SEED that the lobby, the map scripts,
// the formulas and the save files read and write.
#pragma once
#include "foundation/named_registry.h"

// Main thread between sessions; read-only while a session's threads run.
NamedRegistry<float>& gameSettings();

// Sets a setting, adding it when missing.
void setGameSetting(const std::wstring& name, float value);

// The setting's value into `value`; false (and `value` left alone) when it is missing.
bool findGameSetting(const std::wstring& name, float& value);
// The setting, or `fallback` when it is missing.
float getGameSetting(const std::wstring& name, float fallback);
