// End to end: the real program on a private X server opens on the main menu (its title and buttons seen in a
// screenshot), Quick start and Continue start games, closing the window ends it with code 0, and in a game Escape
// reaches the scripts' escape menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_tools.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using qvtest::countColour;
using qvtest::runXTool;

// The plain face of the english image buttons.
constexpr qvtest::Rgb buttonFace{24, 48, 96};

// The image buttons' rows from the bottom: each 32 pixels high, 14 apart, the lowest ending 44 above the bottom.
int buttonCentreY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }
// Rows count up from the Quit button's row 0. In a window 600 high, row 6 is centred at 600 - 44 -
// 276 - 16 = 264 and row 7 at 218.
constexpr int quickStartRow = 6, continueRow = 7;

class MainMenuProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }

    // Waits until the menu shows its title; the screenshot it saw goes to `screen`.
    bool waitForMenu(qvtest::XwdImage& screen) { return menutest::waitForMainMenu(x, home.path(), window, screen); }

    // Needs `window` filled by waitForMenu, since the row's height is worked out from the window's
    // height. The pointer moves in screen coordinates, so the window must sit at the screen's top
    // left. A failed ASSERT leaves only this function: the calling test goes on.
    void click(int row)
    {
        // The anchored pattern matches the whole title and no longer one. The --sync makes the
        // tool wait for the focus before the pointer moves.
        ASSERT_TRUE(runXTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
        const std::string y = std::to_string(buttonCentreY(window.height, row));
        ASSERT_TRUE(runXTool({"xdotool", "mousemove", "--sync", "100", y}, x.display()));
        ASSERT_TRUE(runXTool({"xdotool", "click", "1"}, x.display()));
    }

    // Each try reads the whole log again from its start, so a line written before the call counts
    // too. False means that the text had not come after 180 seconds.
    bool waitForLog(const std::string& text)
    {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            return log().find(text) != std::string::npos;
        }, 180s);
    }

    // Members are destroyed in reverse order, so the X server goes before the home folder. The
    // programs are locals of the tests and are gone before either.
    qvtest::TempHome home;
    qvtest::XServer x;
    // Set by waitForMenu or waitForWindow; its height is meaningless before that.
    qvtest::XServer::Window window;
};

TEST_F(MainMenuProgram, AFirstStartShowsTheMenuAndClosingTheWindowEndsIt)
{
    qvtest::RunningProgram program({"-verbose"}, qvtest::homeEnvironment(home.path(), x.display()));
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XwdImage screen;
    ASSERT_TRUE(waitForMenu(screen)) << program.output() << log();
    const int bottom = window.height - 44;
    // A button 200 by 32 covers about 6400 pixels. Asking for 3000 leaves room for pixels of other
    // colours on it, yet a missing button cannot pass.
    EXPECT_GT(countColour(screen, 0, bottom - 32, 199, bottom, buttonFace), 3000) << "the Quit button's face";
    // The home folder is new, so there is nothing to continue, and the strip where the button
    // would stand must not hold one pixel of the face colour.
    EXPECT_EQ(countColour(screen, 0, buttonCentreY(window.height, continueRow) - 16, 199,
                          buttonCentreY(window.height, continueRow) + 16, buttonFace),
              0)
        << "no Continue without a save";
    x.closeWindow(window);
    // The `ended` flag is tested before the exit code, so a program still running after 120
    // seconds fails the test.
    const qvtest::ProgramEnd end = program.wait(120s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
}

TEST_F(MainMenuProgram, QuickStartStartsAGameAndContinueLoadsItsSave)
{
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    // Nothing in this test closes the window: both runs are expected to end by themselves after
    // their game.
    environment["QUORVANE_TEST_GAME_SECONDS"] = "3";
    environment["QUORVANE_TEST_SAVE_AT_END"] = "menu_test";
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "SYSTEM_COUNT=20,AI_COUNT=1";
    {
        // The inner scope destroys the first program before the second one starts in the same home
        // folder.
        qvtest::RunningProgram program({"-verbose"}, environment);
        ASSERT_TRUE(program.started()) << program.problem();
        qvtest::XwdImage screen;
        ASSERT_TRUE(waitForMenu(screen)) << program.output() << log();
        click(quickStartRow);
        const qvtest::ProgramEnd end = program.wait(300s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
    }
    // The second half depends on this file, so the test stops here without it.
    ASSERT_TRUE(fs::exists(root() / "Saves/menu_test.qvs")) << log();

    // Only the request to save is taken out; the game's length and settings stay for the second
    // run.
    environment.erase("QUORVANE_TEST_SAVE_AT_END");
    qvtest::RunningProgram program({"-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XwdImage screen;
    ASSERT_TRUE(waitForMenu(screen)) << program.output() << log();
    // The second waitForMenu has filled `window` again, so this height belongs to the new run's
    // window.
    const int continueY = buttonCentreY(window.height, continueRow);
    EXPECT_GT(countColour(screen, 0, continueY - 16, 199, continueY + 16, buttonFace), 3000) << "Continue shows";
    click(continueRow);
    EXPECT_TRUE(waitForLog("Save game loaded\n")) << log();
    const qvtest::ProgramEnd end = program.wait(300s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
}

TEST_F(MainMenuProgram, EscapeInAGameReachesTheScriptsEscapeMenu)
{
    // The mod must be on disk before the program starts, and its folder name is what the command
    // line passes after +mod.
    qvtest::writeFileBytes(root() / "Mods/escapetest/modinfo.txt", "Name: Escape test\n");
    // The script prints "ready" once, from its first tick, which proves that it is running. The
    // escape line is printed at each call, and the differing texts let the log tell the two apart.
    qvtest::writeFileBytes(root() / "Mods/escapetest/Game Data/gui/gui.as",
                           "bool told = false;\n"
                           "void tick(float seconds) { if (!told) { told = true; print(\"Escape test: ready\"); } }\n"
                           "void onTriggerEscapeMenu() { print(\"Escape test: escape menu\"); }\n");
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "40";
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "SYSTEM_COUNT=20,AI_COUNT=1";
    qvtest::RunningProgram program({"-quickstart", "+mod", "escapetest", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    ASSERT_TRUE(waitForLog("Escape test: ready")) << log() << program.output();
    // A key sent without naming a window goes to the one with the focus, so the game's window must
    // have it first.
    ASSERT_TRUE(runXTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    // The game binds Escape once it has started: the key is pressed again until the script hears it.
    const bool heard = qvtest::waitUntil([&] {
        // The tool's result is ignored because a failed press is simply repeated. The pause after
        // it gives the script half a second to write its line before the log is read.
        runXTool({"xdotool", "key", "Escape"}, x.display());
        std::this_thread::sleep_for(500ms);
        return log().find("Escape test: escape menu") != std::string::npos;
    }, 120s);
    // An EXPECT, so that the window is still closed below when the key was not heard.
    EXPECT_TRUE(heard) << log();
    // This test skips the menu and so has not filled `window` yet; closing it needs the handle.
    window = x.waitForWindow("Quorvane", 10s);
    x.closeWindow(window);
    program.wait(120s);
}

}
