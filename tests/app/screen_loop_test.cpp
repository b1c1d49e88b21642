// The screen loop: which screen each pass runs, repeated sessions, and the ends of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/game_settings.h"
#include "app/internal/screen_loop.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "tests/app/shell_fakes.h"

namespace {

// The sessions a loop ran, and what each of them does when it runs.
struct SessionScript {
    std::vector<std::string> names;
    std::vector<int> screenRequests; // currentScreen each session leaves behind (3: none)
    int result = screenMainMenu;
};
SessionScript sessions;

int fakeSession(const std::string& name)
{
    sessions.names.push_back(name);
    if (!sessions.screenRequests.empty()) {
        appState.currentScreen = sessions.screenRequests.front();
        sessions.screenRequests.erase(sessions.screenRequests.begin());
    }
    return sessions.result;
}

class ScreenLoop : public testing::Test {
protected:
    void SetUp() override
    {
        sessions = {};
        processOptions.saveToLoad.clear();
        processOptions.mapName = "spiral.as";
        foundationState.activeModName = "/";
    }
    qvtest::FakeGui gui;
    qvtest::FakeEditors editors;
    qvtest::FakeScripts scripts;
};

TEST_F(ScreenLoop, AMenuThatQuitsEndsTheProgram)
{
    qvtest::FakeMenus menus({screenQuit});
    runScreenLoop(screenMainMenu, fakeSession);
    EXPECT_EQ(menus.firstTimes, (std::vector<bool>{true}));
    EXPECT_TRUE(sessions.names.empty());
}

TEST_F(ScreenLoop, ALoadGameFromTheCommandLineSkipsTheFirstMenu)
{
    qvtest::FakeMenus menus({screenQuit});
    processOptions.saveToLoad = "autosave.qvs";
    runScreenLoop(screenLoadGame, fakeSession);
    EXPECT_EQ(sessions.names, (std::vector<std::string>{"autosave.qvs"}));
    EXPECT_EQ(gui.skins, 1) << "the skin the menu would have loaded";
    EXPECT_EQ(menus.firstTimes, (std::vector<bool>{true})) << "the menu follows the session";
}

TEST_F(ScreenLoop, QuickStartAppliesItsProfileAndStartsANewGame)
{
    qvtest::FakeMenus menus({screenQuickStart, screenQuit});
    runScreenLoop(screenMainMenu, fakeSession);
    EXPECT_EQ(menus.quickStarts, 1);
    EXPECT_EQ(sessions.names, (std::vector<std::string>{"spiral.as"}));
    EXPECT_EQ(menus.firstTimes, (std::vector<bool>{true, false}));
}

TEST_F(ScreenLoop, ASessionThatAsksForAnotherRunsItWithoutTheMenu)
{
    qvtest::FakeMenus menus({screenNewGame, screenQuit});
    sessions.screenRequests = {screenLoadGame, screenNewGame, screenQuit};
    foundationState.activeModName = "SomeMod";
    runScreenLoop(screenMainMenu, fakeSession);
    EXPECT_EQ(sessions.names.size(), 3u);
    EXPECT_EQ(menus.firstTimes.size(), 2u);
    EXPECT_EQ(processOptions.lastModName, "SomeMod");
    EXPECT_EQ(foundationState.activeModName, "/") << "after the sessions the base game is active again";
}

TEST_F(ScreenLoop, ASessionThatQuitsEndsTheProgram)
{
    qvtest::FakeMenus menus({screenNewGame, screenNewGame});
    sessions.result = screenQuit;
    runScreenLoop(screenMainMenu, fakeSession);
    EXPECT_EQ(sessions.names.size(), 1u);
    EXPECT_EQ(menus.firstTimes.size(), 1u);
}

TEST_F(ScreenLoop, EditorsReturnToTheMenuOrEndTheProgram)
{
    qvtest::FakeMenus menus({screenParticleEditor, screenModelEditor, screenQuit});
    runScreenLoop(screenMainMenu, fakeSession);
    EXPECT_EQ(editors.runs, 2);
    EXPECT_EQ(menus.firstTimes.size(), 3u);

    qvtest::FakeMenus again({screenModelEditor, screenQuit});
    editors.keepSession = false;
    runScreenLoop(screenMainMenu, fakeSession);
    EXPECT_EQ(editors.runs, 3);
    EXPECT_EQ(again.firstTimes.size(), 1u) << "an editor that cleared sessionActive ends the program";
}

TEST_F(ScreenLoop, ScriptTestRunsOnceAndEnds)
{
    qvtest::FakeMenus menus({});
    processOptions.dumpApi = true;
    scripts.exitCode = 1;
    EXPECT_EQ(runScreenLoop(screenScriptTest, fakeSession), 1) << "a failed script test is the program's exit code";
    processOptions.dumpApi = false;
    EXPECT_EQ(scripts.runs, (std::vector<bool>{true}));
    EXPECT_TRUE(menus.firstTimes.empty());
}

float settingSeen(const wchar_t* name)
{
    return gameSettings().getOrAdd(name, 0.f).value;
}

// Records the galaxy settings a session starts with, then changes them as a lobby would.
float systemsSeen = 0, aisSeen = 0;
int galaxySession(const std::string&)
{
    systemsSeen = settingSeen(L"SYSTEM_COUNT");
    aisSeen = settingSeen(L"AI_COUNT");
    setGameSetting(L"SYSTEM_COUNT", 5);
    return screenMainMenu;
}

TEST_F(ScreenLoop, EveryPassStartsFromTheDefaultGalaxySettings)
{
    qvtest::FakeMenus menus({screenNewGame, screenQuit});
    setGameSetting(L"SYSTEM_COUNT", 20);
    setGameSetting(L"AI_COUNT", 9);
    runScreenLoop(screenMainMenu, galaxySession);
    EXPECT_EQ(systemsSeen, 150);
    EXPECT_EQ(aisSeen, 3);
    EXPECT_EQ(settingSeen(L"SYSTEM_COUNT"), 150) << "a lobby's choice lasts only for its session";
}

}
