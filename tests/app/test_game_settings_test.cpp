// The game settings a headless game takes from its environment (the game tool's map size): which pairs set what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/test_game_hooks.h"

namespace {

struct SettingsCase {
    const char* list;
    int set;                      // pairs applied
    float systems, ais;           // SYSTEM_COUNT and AI_COUNT afterwards (both 7 before)
};

TEST(TestGameSettings, OnlyWellFormedPairsSetAnything)
{
    const SettingsCase cases[] = {
        {"SYSTEM_COUNT=1000", 1, 1000, 7},
        {"SYSTEM_COUNT=1000,AI_COUNT=2", 2, 1000, 2},
        {"AI_COUNT=2.5,SYSTEM_COUNT=1e3", 2, 1000, 2.5f},
        {"", 0, 7, 7},
        {",,", 0, 7, 7},
        {"SYSTEM_COUNT", 0, 7, 7},               // no value
        {"SYSTEM_COUNT=", 0, 7, 7},              // empty value
        {"=5", 0, 7, 7},                         // no name
        {"SYSTEM_COUNT=12abc", 0, 7, 7},         // trailing text
        {"SYSTEM_COUNT=nan,AI_COUNT=inf", 0, 7, 7},
        {"SYSTEM COUNT=5,AI_COUNT=3", 1, 7, 3},  // a bad pair costs only itself
        {"SYSTEM_COUNT=1e40", 0, 7, 7},          // beyond a float
    };
    for (const SettingsCase& c : cases) {
        setGameSetting(L"SYSTEM_COUNT", 7);
        setGameSetting(L"AI_COUNT", 7);
        EXPECT_EQ(applyGameSettingsForTest(c.list), c.set) << c.list;
        EXPECT_EQ(getGameSetting(L"SYSTEM_COUNT", 0), c.systems) << c.list;
        EXPECT_EQ(getGameSetting(L"AI_COUNT", 0), c.ais) << c.list;
    }
}

TEST(TestGameSettings, ANameLongerThanSixtyFourCharactersIsRefused)
{
    const std::string name(65, 'A');
    EXPECT_EQ(applyGameSettingsForTest(name + "=1"), 0);
    EXPECT_EQ(applyGameSettingsForTest(name.substr(1) + "=1"), 1);
}

} // namespace
