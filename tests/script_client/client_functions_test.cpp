// The client scripts' text, speed, pause, time, network-role, save and menu functions, as script snippets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/game_speed.h"
#include "app/main_thread_queue.h"
#include "app/process_state.h"
#include "app/save_game.h"
#include "app/session_state.h"
#include "foundation/profiler.h"
#include "tests/script_client/client_scripts_fixture.h"
#include "universe/network_link.h"

namespace {

// Fixture on top of the client scripts' one. Speed factors and the main-thread queue are
// process-wide, so they are reset before and after each test; work left queued by one test would
// otherwise run in another.
class ClientFunctions : public qvtest::ClientScripts {
protected:
    void SetUp() override
    {
        ClientScripts::SetUp();
        appState.gameSpeedFactor = 1.0;
        appState.pausedSpeedFactor = 1.0;
        appState.realSpeedFactor = -1.0;
        clearMainThreadQueue();
    }
    void TearDown() override
    {
        clearMainThreadQueue();
        appState.gameSpeedFactor = 1.0;
        appState.pausedSpeedFactor = 1.0;
        ClientScripts::TearDown();
    }
};

// Overrides just the role, which is enough to make saving refuse.
struct ClientRole : NetworkLink {
    bool isClient() const override { return true; }
};

TEST_F(ClientFunctions, TextJoinsAndNullHandlesCountAsEmpty)
{
    expectSnippets(false, {
        {"three nulls make an empty string", "string@ s = combine(null, null, null); return s is null ? -1 : int(s.length());", 0},
        {"a null in the middle", "return combine(\"a\", null, \"c\") == \"ac\" ? 1 : 0;", 1},
        {"five parts", "return combine(\"a\", \"b\", \"c\", \"d\", \"e\") == \"abcde\" ? 1 : 0;", 1},
    });
    // The first argument selects the engine: true is the server's, false the client's.
    EXPECT_EQ(eval(true, "return combine(\"x\", \"y\", \"z\", \"w\") == \"xyzw\" ? 1 : 0;"), 1) << "both engines";
}

TEST_F(ClientFunctions, SpeedClampsAndThePauseKeepsTheRememberedSpeed)
{
    // Speeds are multiplied by 10 to keep one decimal in the integer result: 2.5 reads as 25, and
    // 25 limited to 10 reads as 100. pauseGame without an argument toggles, with one it sets the
    // state. A second pauseGame(true) must not remember the paused speed 0 in place of 3, or the
    // game would never resume.
    expectSnippets(false, {
        {"below 0 gives 0", "setGameSpeedFactor(-3); return int(getGameSpeedFactor() * 10);", 0},
        {"25 gives 10", "setGameSpeedFactor(25); return int(getGameSpeedFactor() * 10);", 100},
        {"2.5 stays", "setGameSpeedFactor(2.5); return int(getGameSpeedFactor() * 10);", 25},
        {"the real speed of a single-player game is the speed",
         "setGameSpeedFactor(3); return getRealGameSpeedFactor() == getGameSpeedFactor() ? 1 : 0;", 1},
        {"toggling twice returns to the speed",
         "setGameSpeedFactor(2); pauseGame(); if (getGameSpeedFactor() != 0) return -1; pauseGame();"
         " return int(getGameSpeedFactor() * 10);",
         20},
        {"pausing twice still resumes at the speed",
         "setGameSpeedFactor(3); pauseGame(true); pauseGame(true); pauseGame(false);"
         " return int(getGameSpeedFactor() * 10);",
         30},
    });
    // NaN is neither below 0 nor above 10 in a comparison, so the limits do not settle it by
    // themselves; the upper one is expected.
    setGameSpeed(std::nan(""));
    EXPECT_DOUBLE_EQ(gameSpeed(), 10.0) << "NaN gives 10";
    // The pause key shares the state: a key pause after a script pause resumes at the script's remembered speed.
    eval(false, "setGameSpeedFactor(4); pauseGame(true); return 0;");
    toggleGamePause();
    EXPECT_DOUBLE_EQ(gameSpeed(), 4.0);
}

TEST_F(ClientFunctions, TheRoleAndTheTimeOfDay)
{
    // The weights 1 and 2 make a wrong answer readable: 1 means server, 2 client and 3 both. A day
    // has 24 * 60 = 1440 minutes, so the last valid value is 1439.
    expectSnippets(false, {
        {"single player is neither", "return (isServer() ? 1 : 0) + (isClient() ? 2 : 0);", 0},
        {"minutes since midnight", "uint t = getCurrentTime(); return t < 1440 ? 1 : 0;", 1},
    });
    EXPECT_EQ(eval(true, "return isServer() || isClient() ? 1 : 0;"), 0) << "the server engine has them too";
}

TEST_F(ClientFunctions, ANetworkClientMayNotSave)
{
    ClientRole role;
    NetworkLink* before = networkLink.get();
    // The role object is local, so the earlier link must be back in place before the test returns.
    networkLink.install(&role);
    std::string thrown;
    eval(false, "saveGame(\"mine\"); return 0;", &thrown);
    EXPECT_EQ(thrown, "Only servers may save the game.");
    networkLink.install(before);
}

TEST_F(ClientFunctions, MainThreadWorkWaitsForTheFramesStep)
{
    appState.sessionActive = true;
    eval(false, "returnToMainMenu(); return 0;");
    EXPECT_TRUE(appState.sessionActive.load()) << "queued, not done on the script's thread";
    // Runs the queued work at once, in place of the frame step that would do so in the game.
    runMainThreadQueue();
    EXPECT_FALSE(appState.sessionActive.load());
}

TEST_F(ClientFunctions, ScriptsTimeTheirOwnSectionsOfTheMainLoopProfiler)
{
    // The test needs a profiler of its own, without sections or times from elsewhere; the current
    // one is set aside and moved back at the end.
    std::unique_ptr<profiler> before = std::move(appState.mainProfiler);
    appState.mainProfiler = std::make_unique<hires_profiler>();
    const int ai = eval(true, "return makeProfileGroup(\"ai\");");
    EXPECT_GE(ai, 0);
    EXPECT_EQ(eval(false, "return makeProfileGroup(\"ai\");"), ai) << "one profiler for both engines";
    const int panel = eval(false, "return makeProfileGroup(\"panel\");");
    EXPECT_NE(panel, ai);
    // Closes a frame and reports it, so that the statistics read next cover that frame alone. The
    // 0 expected after the second frame relies on this, since the first one did record time for
    // ai.
    auto endFrame = [] {
        appState.mainProfiler->frameEnd();
        appState.mainProfiler->report(nullptr);
    };
    auto seconds = [](int section) {
        double average, minimum, maximum;
        appState.mainProfiler->sectionStats(section, average, minimum, maximum);
        return average;
    };
    // Each snippet is compiled by itself, so the section numbers are declared again at its start.
    const std::string ids = "int ai = " + std::to_string(ai) + ", panel = " + std::to_string(panel) + ";";
    eval(false, ids + "profileEnter(ai); profileLeave(ai); return 0;");
    endFrame();
    EXPECT_GT(seconds(ai), 0);
    // Neither -1 nor 99 is a section of this new profiler; entering or leaving them must do no
    // harm.
    eval(false, ids + "profileLeave(ai); profileEnter(-1); profileLeave(-1); profileEnter(99); return 0;");
    endFrame();
    EXPECT_EQ(seconds(ai), 0) << "a leave without its enter adds nothing";
    // The spans are left in the wrong order on purpose: leaving ai ends panel with it, and the
    // later leave of panel finds nothing open.
    eval(false, ids + "profileEnter(ai); profileEnter(panel); profileLeave(ai); profileLeave(panel); return 0;");
    endFrame();
    EXPECT_GT(seconds(ai), 0);
    EXPECT_EQ(seconds(panel), 0) << "leaving the outer span closed the inner one";
    appState.mainProfiler = std::move(before);
}

TEST_F(ClientFunctions, ScriptsReadHowManySavesThePlayerMade)
{
    // Compares with the live counter instead of a fixed number, so it holds whatever the count is
    // when the test starts.
    EXPECT_EQ(eval(false, "return int(getPlayerSaveCount());"), int(playerSavesWritten()));
}

} // namespace
