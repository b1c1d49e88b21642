// End to end: the default interface's planets window in a quick-start game, driven by the mouse. A click on a
// planet names it in the log, resting on an item reports the hover, a click on the table's header sorts it, and a
// right click opens the context menu, which the next screenshot shows.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Where the module puts its window (at 400,4 on the 1280 by 1024 screen that the game's window fills): the list at
// 410,56 to 750,126, the table below it at 410,132 to 750,224.
constexpr int left = 400, top = 4;
constexpr int itemX = left + 52, firstItemY = top + 62;
constexpr int headerX = left + 22, headerY = top + 136;
struct Area {
    int left, top, right, bottom;
};
constexpr Area tableRows{left + 12, top + 154, left + 348, top + 220};
constexpr Area menuArea{left + 52, top + 76, left + 188, top + 128};

int differingPixels(const qvtest::XwdImage& a, const qvtest::XwdImage& b, const Area& area)
{
    int count = 0;
    for (int y = area.top; y < area.bottom && y < a.height() && y < b.height(); ++y)
        for (int x = area.left; x < area.right && x < a.width() && x < b.width(); ++x) {
            const qvtest::Rgb p = a.at(x, y), q = b.at(x, y);
            count += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return count;
}

TEST(PlanetsWindowProgram, TheMouseSelectsHoversSortsAndOpensTheMenu)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "90";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();

    std::string log;
    auto logged = [&](const std::string& text, std::chrono::seconds limit) {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            log = qvtest::readFileBytes(root / "log.txt");
            return log.find(text) != std::string::npos;
        }, limit);
    };
    ASSERT_TRUE(logged("Planets window: showing ", 120s)) << log << program.output();
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(log, shown, std::regex("Planets window: showing ([0-9]+) planets")));
    const int planets = std::stoi(shown[1]);
    ASSERT_GE(planets, 1) << "the played empire starts with a planet";
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));

    std::string why;
    const qvtest::XwdImage before = qvtest::captureScreen(x.display(), home.path().string(), why);
    ASSERT_GT(before.width(), 0) << why;

    // Resting on the first item reports it; a click selects it, and the module names the planet by its item id.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(itemX),
                                      std::to_string(firstItemY)}, x.display()));
    EXPECT_TRUE(logged("Planets window: GEVT_Listbox_Hovered 0", 60s)) << log;
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    ASSERT_TRUE(logged("Planets window: selected ", 60s)) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Planets window: selected [1-9][0-9]* [^?\\s]"))) << log;

    // The rows start in the list's order, by name from A: the first click on the header sorts them so (nothing
    // moves), the second from Z.
    const qvtest::XwdImage unsorted = qvtest::captureScreen(x.display(), home.path().string(), why);
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(headerX),
                                      std::to_string(headerY)}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    std::this_thread::sleep_for(800ms); // two clicks, not a double click
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    if (planets > 1) {
        qvtest::XwdImage sorted;
        const bool reordered = qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            sorted = qvtest::captureScreen(x.display(), home.path().string(), why);
            return differingPixels(unsorted, sorted, tableRows) > 50;
        }, 30s);
        EXPECT_TRUE(reordered) << "the table's rows change order " << why;
    }

    // A right click on the list opens the menu over it.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(itemX),
                                      std::to_string(firstItemY)}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "3"}, x.display()));
    ASSERT_TRUE(logged("Planets window: menu shown", 60s)) << log;
    qvtest::XwdImage withMenu;
    const bool menuDrawn = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        withMenu = qvtest::captureScreen(x.display(), home.path().string(), why);
        return differingPixels(before, withMenu, menuArea) > 1000;
    }, 30s);
    EXPECT_TRUE(menuDrawn) << "the menu shows in the screenshot " << why;

    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    log = qvtest::readFileBytes(root / "log.txt");
    EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
    EXPECT_EQ(log.find("Bad sprite bank name"), std::string::npos) << "the icon buttons find their bank";
}

}
