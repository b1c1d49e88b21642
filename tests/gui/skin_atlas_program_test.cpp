// End to end: the load window's Change mod button is cut from the skin atlas (and shows its pressed variant while held),
// and in a game the escape menu's frame (of the default interface module "gui") wears the atlas's title piece and follows
// a mouse drag.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/ui_marks.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

// The atlas's colours (tools/make_gui_images.py): a button's rim and face, normal and pressed, and the title piece.
constexpr qvtest::Rgb buttonRim{120, 160, 210};
constexpr qvtest::Rgb buttonFace{40, 70, 110};
constexpr qvtest::Rgb pressedRim{210, 170, 80};
constexpr qvtest::Rgb pressedFace{24, 44, 72};
constexpr qvtest::Rgb titleFace{40, 150, 140};

bool near(const qvtest::Rgb& a, const qvtest::Rgb& b)
{
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
}

struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, pixels = 0;
};

// The bands of rows that hold the colour, from the top: buttons stacked one above the other.
std::vector<Box> bandsOf(const qvtest::XwdImage& image, const qvtest::Rgb& colour)
{
    std::vector<Box> bands;
    int lastRow = -2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!near(image.at(x, y), colour))
                continue;
            if (y > lastRow + 1)
                bands.emplace_back();
            Box& band = bands.back();
            band.left = std::min(band.left, x);
            band.top = std::min(band.top, y);
            band.right = std::max(band.right, x);
            band.bottom = y;
            ++band.pixels;
            lastRow = y;
        }
    return bands;
}

bool runTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && qvtest::waitForChild(pid, 30s).exitCode == 0;
}

// Screenshots until `seen` accepts one.
template <class Check>
bool screenUntil(const qvtest::XServer& x, const qvtest::TempHome& home, qvtest::XwdImage& screen, Check seen,
                 std::chrono::seconds limit)
{
    std::string why;
    return qvtest::screenUntil(x.display(), home.path().string(), screen, seen, 200ms, limit, why);
}

std::string at(int value) { return std::to_string(value); }

TEST(SkinAtlasProgram, TheLoadWindowsButtonIsCutFromTheAtlasAndShowsItsPressedVariantWhileHeld)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome home;
    qvtest::RunningProgram program({"-verbose"}, qvtest::homeEnvironment(home.path(), x.display()));
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();

    // The menu's Load game image button (the fourth from the bottom at the left edge) opens the window, centred,
    // 500 by 400, with its Change mod button at (360,23)-(490,42) inside.
    ASSERT_TRUE(runTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "mousemove", "--sync", "100", at(window.height - 44 - 3 * 46 - 16)},
                        x.display()));
    ASSERT_TRUE(runTool({"xdotool", "click", "1"}, x.display()));
    Box changeMod;
    changeMod.left = window.width / 2 - 250 + 360;
    changeMod.top = window.height / 2 - 200 + 23;
    changeMod.right = changeMod.left + 129;
    changeMod.bottom = changeMod.top + 18;
    const int midY = (changeMod.top + changeMod.bottom) / 2;
    qvtest::XwdImage screen;
    const bool shown = screenUntil(x, home, screen, [&](const qvtest::XwdImage& image) {
        return near(image.at(changeMod.left + 2, changeMod.top + 2), buttonRim);
    }, 60s);
    ASSERT_TRUE(shown) << "no button in the atlas's rim colour\n" << program.output();
    EXPECT_TRUE(near(screen.at(changeMod.right - 2, changeMod.bottom - 2), buttonRim)) << "bottom-right corner";
    EXPECT_TRUE(near(screen.at(changeMod.left + 10, midY), buttonFace)) << "the stretched centre, left of the text";

    const std::string cx = at((changeMod.left + changeMod.right) / 2);
    ASSERT_TRUE(runTool({"xdotool", "mousemove", "--sync", cx, at(midY)}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "mousedown", "1"}, x.display()));
    const bool pressed = screenUntil(x, home, screen, [&](const qvtest::XwdImage& image) {
        return near(image.at(changeMod.left + 2, changeMod.top + 2), pressedRim)
               && near(image.at(changeMod.left + 10, midY), pressedFace);
    }, 30s);
    EXPECT_TRUE(pressed) << "held down: the pressed variant's rim and face, in place";
    ASSERT_TRUE(runTool({"xdotool", "mouseup", "1"}, x.display()));

    x.closeWindow(window);
    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
}

// The title piece's face fills rows 3 to 20 of the frame's 24-pixel title bar, 260 pixels wide.
bool findTitle(const qvtest::XwdImage& image, Box& title)
{
    const std::vector<Box> bands = bandsOf(image, titleFace);
    for (const Box& band : bands)
        if (band.right - band.left > 200 && band.bottom - band.top >= 12) {
            title = band;
            return true;
        }
    return false;
}

TEST(SkinAtlasProgram, TheInterfaceModulesFrameWearsTheTitlePieceAndFollowsADrag)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome home;
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "40"; // long enough for the drag on a loaded machine
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();

    // Escape closes the system window first; once no window is left, it opens the escape menu, whose mark says so.
    const std::string logFile = (home.path() / "Documents/My Games/Quorvane/log.txt").string();
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        return qvtest::readFileBytes(logFile).find("Game loop start ") != std::string::npos;
    }, 120s)) << program.output();
    ASSERT_TRUE(runTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(qvtest::waitUntil([&] {
        runTool({"xdotool", "key", "Escape"}, x.display());
        std::this_thread::sleep_for(700ms);
        return qvtest::shownUiRect(qvtest::readFileBytes(logFile), "gui.escape").has_value();
    }, 60s)) << program.output();
    qvtest::XwdImage screen;
    Box before;
    ASSERT_TRUE(screenUntil(x, home, screen, [&](const qvtest::XwdImage& image) { return findTitle(image, before); },
                            120s))
        << "no title bar in the title piece's colour\n" << program.output();
    ASSERT_TRUE(near(screen.at(before.left + 40, before.top + 5), titleFace));

    const int fromX = before.left + 60, fromY = before.top + 6;
    const int dx = -300, dy = 200;
    ASSERT_TRUE(runTool({"xdotool", "mousemove", "--sync", at(fromX), at(fromY)}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "mousedown", "1"}, x.display()));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(runTool({"xdotool", "mousemove", "--sync", at(fromX + dx * step / 4), at(fromY + dy * step / 4)},
                            x.display()));
    ASSERT_TRUE(runTool({"xdotool", "mouseup", "1"}, x.display()));

    // The program may draw a frame or two before it has read the last moves: wait for the whole distance.
    Box after;
    const bool moved = screenUntil(x, home, screen, [&](const qvtest::XwdImage& image) {
        return findTitle(image, after) && after.left - before.left == dx && after.top - before.top == dy;
    }, 60s);
    EXPECT_TRUE(moved) << "the title bar moved by (" << after.left - before.left << ", " << after.top - before.top
                       << "), not by the drag's (" << dx << ", " << dy << ")\n" << program.output();

    // The escape menu holds the game still: closed, the game runs on to the end of its test seconds.
    EXPECT_TRUE(qvtest::waitUntil([&] {
        runTool({"xdotool", "key", "Escape"}, x.display());
        std::this_thread::sleep_for(700ms);
        return !qvtest::shownUiRect(qvtest::readFileBytes(logFile), "gui.escape").has_value();
    }, 60s)) << program.output();
    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
    EXPECT_EQ(log.find("AS Client Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
}

}
