// End to end under X, by synthetic input only: the main menu's Tutorial starts its own small game with the tutorial
// window at the top left, and a player who does what each step asks sees every step pass in the log: the homeworld
// selected and its window opened, a Scout queued, the home ships sent out, a ship designed, research picked, a
// planet settled, the neighbour met and offered peace, the game saved. The window is closed half-way: the steps go
// on. A picture of the window goes to the test's output folder (test_output/tutorial/ in the working folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_window_driver.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_png.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The main menu's image buttons by row from the bottom: the Tutorial is the sixth.
int menuButtonY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }
constexpr int tutorialRow = 5;

class TutorialProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    // The tutorial's line for the step.
    bool stepDone(int number, const std::string& name, std::chrono::seconds limit = 60s)
    {
        return game.logged("Tutorial: step " + std::to_string(number) + " " + name + " done\n", limit);
    }
    // Lit pixels in a small square about the point: something drawn there on the dark sky.
    static int litAround(const qvtest::XwdImage& s, int cx, int cy)
    {
        int lit = 0;
        for (int py = cy - 6; py < cy + 6; ++py)
            for (int px = cx - 6; px < cx + 6; ++px) {
                const qvtest::Rgb p = s.at(px, py);
                lit += p.r + p.g + p.b > 90;
            }
        return lit;
    }
    bool litAtCentre()
    {
        std::string why;
        qvtest::XwdImage view;
        return qvtest::screenUntil(x.display(), home.path().string(), view, [&](const qvtest::XwdImage& s) {
            return litAround(s, window.width / 2, window.height / 2) > 40;
        }, 300ms, 60s, why);
    }

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
    qvtest::GameWindowDriver game{x.display(), root() / "log.txt"};
    const std::string& text = game.text(); // the log as last read
};

TEST_F(TutorialProgram, EveryStepPassesWhenThePlayerDoesWhatItAsks)
{
    // No autosave: the last step is the player's own save.
    qvtest::writeFileBytes(root() / "config.cfg", "[General]\nbMilitaryDragSelect = false\nfAutosaveInterval = 0\n");
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    environment["QUORVANE_TEST_SEED"] = "4242";
    qvtest::RunningProgram program({"-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XwdImage screen;
    ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, screen)) << program.output() << game.readLog();

    // The Tutorial: its own map and the window with the first step.
    ASSERT_TRUE(game.clickAt(100, menuButtonY(window.height, tutorialRow)));
    ASSERT_TRUE(game.logged("Tutorial: started at ", 180s)) << text << program.output();
    EXPECT_NE(text.find("Maps/tutorial.as"), std::string::npos) << "the mod's own map\n" << text;
    const std::optional<qvtest::UiRect> tutorial = game.shown("tutorial");
    ASSERT_TRUE(tutorial) << text;
    ASSERT_TRUE(game.shown("top_bar.pause")) << text;
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(litAtCentre()) << "the homeworld at the view's centre";

    // The window shows its text: ink in its lower part, which a picture keeps.
    std::string why;
    qvtest::XwdImage shot;
    const qvtest::UiRect body{tutorial->x + 12, tutorial->y + 48, tutorial->w - 24, tutorial->h - 58};
    ASSERT_TRUE(qvtest::screenUntil(x.display(), home.path().string(), shot, [&](const qvtest::XwdImage& s) {
        int ink = 0;
        for (int py = body.y; py < body.y + body.h; ++py)
            for (int px = body.x; px < body.x + body.w; ++px) {
                const qvtest::Rgb p = s.at(px, py);
                ink += p.r + p.g + p.b > 500;
            }
        return ink > 200;
    }, 300ms, 60s, why)) << "the first step's text " << why;
    qvtest::writeScreenPng(shot, *tutorial, fs::current_path() / "test_output" / "tutorial" / "tutorial_window.png");

    // 1-3: the homeworld selected by a click, its window opened by a double click, a Scout queued there.
    ASSERT_TRUE(qvtest::waitUntil([&] {
        game.clickAt(window.width / 2, window.height / 2);
        std::this_thread::sleep_for(700ms);
        return game.readLog().find("Tutorial: step 1 select_homeworld done") != std::string::npos;
    }, 60s)) << text;
    // A loaded machine may take longer over a frame between the two clicks than a double click may: double-clicked
    // again while no planet window shows, until the step is seen.
    ASSERT_TRUE(qvtest::waitUntil([&] {
        if (!game.shown("planet_window", 1s))
            qvtest::runXdotool({"click", "--repeat", "2", "--delay", "120", "1"}, x.display());
        return stepDone(2, "open_planet_window", 5s);
    }, 90s)) << text;
    ASSERT_TRUE(game.clickMark("planet_window.build:Scout")) << text;
    ASSERT_TRUE(stepDone(3, "queue_scout")) << text;
    EXPECT_TRUE(game.escapeUntilHidden("planet_window")) << text;

    // The tutorial window closed by its close button: the game and the steps go on.
    ASSERT_TRUE(game.clickAt(tutorial->x + tutorial->w - 11, tutorial->y + 9));
    ASSERT_TRUE(game.logged("Tutorial: window closed", 30s)) << text;

    // The home ships boxed from a wider view.
    ASSERT_TRUE(game.moveTo(window.width / 2, window.height / 2));
    ASSERT_TRUE(qvtest::runXdotool({"click", "--repeat", "8", "--delay", "50", "5"}, x.display()));
    const size_t beforeBox = game.readLog().size();
    ASSERT_TRUE(game.dragUntilLogged({{60, 240}, {600, 500}, {window.width - 60, window.height - 184}}, " selected\n",
                                     beforeBox))
        << "the box selects the ships\n" << text;

    // 4: the ships sent on by a right click just beside the home system: the colony ship, boxed with them while it
    // has not yet settled, goes back to its standing orders there, within reach of the free world.
    ASSERT_TRUE(game.clickAt(window.width / 2 + 60, window.height / 2 + 40, "3"));
    ASSERT_TRUE(stepDone(4, "send_scouts")) << text;

    // 5: a ship designed and saved in the designer.
    ASSERT_TRUE(game.keyUntilShown("F2", "designer")) << text;
    for (const char* step : {"designer.hull:Hull", "designer.part:Engine", "designer.cell:1,2",
                             "designer.part:Autocannon", "designer.cell:7,1", "designer.name"})
        ASSERT_TRUE(game.clickMark(step)) << step << "\n" << text;
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "Tutor Frigate"}, x.display()));
    ASSERT_TRUE(game.clickMark("designer.save")) << text;
    ASSERT_TRUE(stepDone(5, "design_ship")) << text;
    EXPECT_TRUE(game.escapeUntilHidden("designer")) << text;

    // 6: a research target other than the one the game started with.
    const size_t beforeResearch = game.readLog().size();
    ASSERT_TRUE(game.keyUntilShown("F3", "research")) << text;
    static const std::regex techMark("UI rect \"research\\.tech:([^\"]+)\": -?\\d+ -?\\d+ \\d+ \\d+\n");
    std::vector<std::string> techs;
    for (std::sregex_iterator it(text.begin() + long(beforeResearch), text.end(), techMark), end; it != end; ++it)
        techs.push_back((*it)[1]);
    ASSERT_GE(techs.size(), 2u) << text;
    // One of the first two is not the target.
    ASSERT_TRUE(game.clickMark("research.tech:" + techs[0])) << text;
    if (!stepDone(6, "pick_research", 5s)) {
        ASSERT_TRUE(game.clickMark("research.tech:" + techs[1])) << text;
    }
    ASSERT_TRUE(stepDone(6, "pick_research")) << text;
    EXPECT_TRUE(game.escapeUntilHidden("research")) << text;

    // 7 and 8: the colony ship settles the free world beside the homeworld by its own standing orders, and the
    // neighbour next door is met; the game runs fast until both are seen.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(game.clickMark("top_bar.speed_up")) << text;
    ASSERT_TRUE(stepDone(7, "colonise", 300s)) << text;
    ASSERT_TRUE(stepDone(8, "meet_neighbour", 300s)) << text;

    // 9: peace asked of the neighbour in the diplomacy window.
    ASSERT_TRUE(game.keyUntilShown("F4", "diplomacy")) << text;
    const std::optional<qvtest::UiRect> empires = game.shown("diplomacy.empires");
    ASSERT_TRUE(empires) << text;
    ASSERT_TRUE(game.clickAt(empires->x + 30, empires->y + 8)); // the list's first row
    ASSERT_TRUE(game.clickMark("diplomacy.peace")) << text;
    ASSERT_TRUE(stepDone(9, "propose_peace")) << text;
    EXPECT_TRUE(game.escapeUntilHidden("diplomacy")) << text;

    // 10: a quick save from the escape menu.
    std::optional<qvtest::UiRect> quicksave;
    ASSERT_TRUE(qvtest::waitUntil([&] {
        qvtest::runXdotool({"key", "Escape"}, x.display());
        std::this_thread::sleep_for(700ms);
        quicksave = qvtest::shownUiRect(game.readLog(), "gui.escape.quicksave");
        return quicksave.has_value();
    }, 60s)) << text;
    ASSERT_TRUE(game.clickAt(quicksave->centreX(), quicksave->centreY()));
    ASSERT_TRUE(stepDone(10, "save_game")) << text;
    EXPECT_TRUE(game.logged("Tutorial: finished\n", 30s)) << text;
    EXPECT_EQ(game.readLog().find("Script Exception"), std::string::npos) << text;

    // The steps passed once each, in order.
    size_t at = 0;
    for (int n = 1; n <= 10; ++n) {
        const size_t found = text.find("Tutorial: step " + std::to_string(n) + " ", at);
        ASSERT_NE(found, std::string::npos) << n;
        at = found;
    }

    window = x.waitForWindow("Quorvane", 10s);
    x.closeWindow(window);
    program.wait(120s);
}

} // namespace
