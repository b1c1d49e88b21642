// End to end: on a private X server the main menu's Options window changes a camera switch and a key; after a
// restart config.cfg and controls.cfg hold them and the Camera page shows the switch off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs the real program on a private X server and works its Options window with simulated clicks.
// Tab, page and row positions are read from the program's verbose log, while the menu button and
// Save are found by fixed distances. The first run changes a switch and a key, waits until both
// files show it and closes the program. The second starts on the same home folder, checks the
// files and compares two check boxes in a screenshot.
constexpr int optionsRow = 1; // the image buttons from the bottom: Quit, Options, ...
constexpr int zoomInRow = 13; // zoom_in's place among the named key actions
// Counts upwards from the bottom edge: in a window 600 high, row 1 is at 600 - 44 - 46 - 16 = 494.
int buttonCentreY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }

// Where the window's parts are, read from the verbose log.
struct Layout {
    int cameraTabX = 0, keysTabX = 0, tabY = 0;
    int pageX = 0, pageY = 0;
    int rowsTop = 0, rowHeight = 0;
};

// Takes the first log line for the tab: "x 100 to 180, y 40" gives x 140 and y 40. When the line
// is absent or cut short, x and y stay as they were.
bool tabCentre(const std::string& log, int tab, int& x, int& y)
{
    const std::string prefix = "Options tab " + std::to_string(tab) + ": ";
    const std::size_t at = log.find(prefix);
    int from = 0, to = 0;
    if (at == std::string::npos || std::sscanf(log.c_str() + at + prefix.size(), "x %d to %d, y %d", &from, &to, &y) != 3)
        return false;
    x = (from + to) / 2;
    return true;
}

// True only when each line is there in full, so a log still being written just means another try.
// Both positions are compared with npos before they serve as offsets. After false, `layout` may be
// partly filled.
bool readLayout(const std::string& log, Layout& layout)
{
    const std::size_t page = log.find("Options page at ");
    const std::size_t rows = log.find("Options key rows from y ");
    return tabCentre(log, 4, layout.cameraTabX, layout.tabY) && tabCentre(log, 1, layout.keysTabX, layout.tabY) &&
           page != std::string::npos && rows != std::string::npos &&
           std::sscanf(log.c_str() + page, "Options page at %d,%d", &layout.pageX, &layout.pageY) == 2 &&
           std::sscanf(log.c_str() + rows, "Options key rows from y %d, %d high", &layout.rowsTop, &layout.rowHeight) == 2;
}

// Pixels of a check box's square that differ clearly from its fill (the pixel just inside its corner).
int tickInk(const qvtest::XwdImage& screen, int left, int top, int side)
{
    const qvtest::Rgb fill = screen.at(left + 3, top + 3);
    int ink = 0;
    // Two pixels on each side are left out to keep the frame from counting; a side of 18 leaves 14
    // by 14.
    for (int y = top + 2; y < top + side - 2; ++y)
        for (int x = left + 2; x < left + side - 2; ++x) {
            const qvtest::Rgb p = screen.at(x, y);
            // The three channels' differences are added up: against a fill of 200,200,200 a pixel
            // of 180,180,170 gives 70 and counts, one of 185,185,185 gives 45 and does not.
            ink += std::abs(int(p.r) - fill.r) + std::abs(int(p.g) - fill.g) + std::abs(int(p.b) - fill.b) > 60;
        }
    return ink;
}

class OptionsProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }
    std::string file(const char* name) const { return qvtest::readFileBytes(root() / name); }

    bool waitForMenu()
    {
        qvtest::XwdImage screen;
        return menutest::waitForMainMenu(x, home.path(), window, screen);
    }

    void clickAt(int atX, int atY, int times = 1)
    {
        ASSERT_TRUE(runXTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
        // Without a window argument these are screen coordinates, so positions inside the window
        // fit only while it stands at the screen's top left corner.
        ASSERT_TRUE(runXTool({"xdotool", "mousemove", "--sync", std::to_string(atX), std::to_string(atY)}, x.display()));
        ASSERT_TRUE(runXTool({"xdotool", "click", "--repeat", std::to_string(times), "--delay", "150", "1"}, x.display()));
        std::this_thread::sleep_for(300ms); // the menu draws at most a few frames between polls
    }

    bool openOptions(Layout& layout)
    {
        clickAt(100, buttonCentreY(window.height, optionsRow));
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            return readLayout(log(), layout);
        }, 60s);
    }

    // Declared first and so destroyed last: the folder outlasts the X server.
    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
};

TEST_F(OptionsProgram, ASwitchAndAKeyChosenInTheWindowSurviveARestart)
{
    const auto environment = qvtest::homeEnvironment(home.path(), x.display());
    Layout layout;
    {
        qvtest::RunningProgram program({"-verbose"}, environment);
        ASSERT_TRUE(program.started()) << program.problem();
        ASSERT_TRUE(waitForMenu()) << program.output() << log();
        ASSERT_TRUE(openOptions(layout)) << log();
        clickAt(layout.cameraTabX, layout.tabY);
        // Aims at the square at the box's left end, halfway down between 143 and 166.
        clickAt(layout.pageX + 12, layout.pageY + 154); // "#OM_EdgeScroll", (4,143)-(200,166) on the page
        clickAt(layout.keysTabX, layout.tabY);
        const int rowY = layout.rowsTop + zoomInRow * layout.rowHeight + layout.rowHeight / 2;
        ASSERT_LT(rowY, layout.pageY + 300) << "zoom_in's row is inside the table without scrolling";
        clickAt(layout.pageX + 100, rowY, 2);
        ASSERT_TRUE(runXTool({"xdotool", "key", "k"}, x.display()));
        std::this_thread::sleep_for(300ms);
        clickAt(200 + 391, 200 + 381); // Save
        // Both files must show the change before the program is closed, or the restart could not
        // tell a lost setting from one not yet written.
        const bool written = qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            return file("config.cfg").find("bEdgeScroll = false") != std::string::npos &&
                   file("controls.cfg").find("zoom_in: K") != std::string::npos;
        }, 60s);
        EXPECT_TRUE(written) << file("config.cfg") << file("controls.cfg") << log();
        x.closeWindow(window);
        const qvtest::ProgramEnd end = program.wait(120s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
    }
    // The first run's log holds layout lines too, and the search takes the first match, so with
    // the old file openOptions could return before the second window is open.
    fs::remove(root() / "log.txt");
    qvtest::RunningProgram program({"-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    ASSERT_TRUE(waitForMenu()) << program.output() << log();
    EXPECT_NE(file("config.cfg").find("bEdgeScroll = false"), std::string::npos) << file("config.cfg");
    EXPECT_NE(file("controls.cfg").find("zoom_in: K"), std::string::npos) << file("controls.cfg");
    ASSERT_TRUE(openOptions(layout)) << log();
    clickAt(layout.cameraTabX, layout.tabY);
    qvtest::XwdImage screen;
    std::string why;
    screen = qvtest::captureScreen(x.display(), home.path().string(), why);
    ASSERT_FALSE(screen.empty()) << why;
    // Edge scrolling (4,143) is off now; resetting on the middle button (205,143) is on by default. Each box's
    // square is 18 pixels, centred in its 23 pixel high rectangle.
    const int edge = tickInk(screen, layout.pageX + 4, layout.pageY + 145, 18);
    const int reset = tickInk(screen, layout.pageX + 205, layout.pageY + 145, 18);
    // The ticked box needs more than three times the ink: with 40 there, the other may have 13 at
    // most. Two blank boxes fail, since 0 is not below 0.
    EXPECT_LT(edge * 3, reset) << edge << " against " << reset;
    x.closeWindow(window);
    program.wait(120s);
}

}
