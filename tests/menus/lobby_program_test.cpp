// End to end: the real program on a private X server opens the lobby from New Game, a computer player is added
// and Play starts a game with exactly the lobby's five empires; the last setup is written for the next lobby.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

using qvtest::runXTool;

// The image buttons' rows from the bottom (as the main menu lays them out); New Game is the fifth.
int buttonCentreY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }
constexpr int newGameRow = 4;

// The lobby is 912 x 690 pixels, centred; its buttons lie at fixed places inside it.
struct LobbyPlace {
    int left, top;
    LobbyPlace(int width, int height) : left(width / 2 - 456), top(height / 2 - 345) {}
};

class LobbyProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }

    void clickAt(int px, int py)
    {
        ASSERT_TRUE(runXTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
        ASSERT_TRUE(runXTool({"xdotool", "mousemove", "--sync", std::to_string(px), std::to_string(py)}, x.display()));
        ASSERT_TRUE(runXTool({"xdotool", "click", "1"}, x.display()));
        std::this_thread::sleep_for(300ms);
    }

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
};

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(LobbyProgram, NewGameAddAIAndPlayStartAGameWithTheLobbysEmpires)
{
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "3";
    qvtest::RunningProgram program({"-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XwdImage screen;
    ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, screen)) << program.output() << log();
    clickAt(100, buttonCentreY(window.height, newGameRow));
    const LobbyPlace lobby(window.width, window.height);
    clickAt(lobby.left + 824, lobby.top + 300); // Add AI
    clickAt(lobby.left + 541, lobby.top + 671); // Play
    const qvtest::ProgramEnd end = program.wait(300s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
    const std::string text = log();
    EXPECT_EQ(countOf(text, ": planets "), 5u) << "the player and four computer players\n" << text;
    const std::string setup = qvtest::readFileBytes(root() / "last_setup.xml");
    EXPECT_EQ(countOf(setup, "<emp>"), 4u) << setup;
}

}
