// End to end: the menu's plain buttons (the developer's editor buttons) in the colours of a test colour file, and a
// real click on Quick start.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

constexpr qvtest::Rgb face{20, 160, 60};
constexpr qvtest::Rgb text{250, 230, 40};

bool same(const qvtest::Rgb& a, const qvtest::Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The rows a colour fills, as separate bands from the top: the menu's buttons one above the other.
struct Band {
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1, pixels = 0;
};
std::vector<Band> bandsOf(const qvtest::XwdImage& image, const qvtest::Rgb& colour)
{
    std::vector<Band> bands;
    int lastRow = -2;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!same(image.at(x, y), colour))
                continue;
            if (y > lastRow + 1)
                bands.emplace_back();
            Band& band = bands.back();
            band.top = std::min(band.top, y);
            band.bottom = y;
            band.left = std::min(band.left, x);
            band.right = std::max(band.right, x);
            ++band.pixels;
            lastRow = y;
        }
    }
    return bands;
}

int distance(const qvtest::Rgb& a, const qvtest::Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels nearer `colour` than the band's own colour: text is anti-aliased, so its edges blend into the face and
// only its core pixels are the colour itself.
int countInside(const qvtest::XwdImage& image, const Band& band, const qvtest::Rgb& colour)
{
    int count = 0;
    for (int y = band.top; y <= band.bottom; ++y)
        for (int x = band.left; x <= band.right; ++x)
            count += distance(image.at(x, y), colour) < distance(image.at(x, y), face);
    return count;
}

bool runTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && qvtest::waitForChild(pid, 30s).exitCode == 0;
}

TEST(GuiSkinProgram, TheMenuWearsTheColourFileAndAClickOnQuickStartStartsAGame)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    // The editor buttons are plain engine buttons, drawn in the colour file's colours.
    folder.replaceFile("Game Data/skin.txt", "// no elements\n");
    folder.replaceFile("Game Data/gui.txt",
        "// a test skin\n3D-Face: 20,160,60\nButton-Text: 250, 230, 40 // yellow\n3D-Highlight: 20,160,60\n"
        "3D-Shadow-Dark: 20,160,60\n3D-Shadow-Light: 20,160,60\n");
    qvtest::TempHome home;
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "1";
    qvtest::RunningProgram program({"+developer", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();

    qvtest::XwdImage screen;
    std::vector<Band> buttons;
    const bool shown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms); // a screenshot is a whole program run: not in a tight loop
        std::string why;
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        buttons = bandsOf(screen, face);
        return !buttons.empty() && buttons.back().pixels > 2000;
    }, 60s);
    ASSERT_TRUE(shown) << "no buttons in the colour file's face colour\n" << program.output();
    // The model editor's button sits on the particle editor's at the bottom right: one band, two labels.
    Band modelEditor = buttons.back();
    modelEditor.bottom = modelEditor.top + 24;
    EXPECT_GT(countInside(screen, modelEditor, text), 20) << "the label in the colour file's button text colour";

    // Quick start: the seventh image button from the bottom at the left edge, 32 high and 14 apart.
    const std::string cx = "100";
    const std::string cy = std::to_string(window.height - 44 - 6 * 46 - 16);
    ASSERT_TRUE(runTool({"xdotool", "mousemove", "--sync", cx, cy}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "click", "1"}, x.display()));

    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
    EXPECT_NE(log.find("Game loop start "), std::string::npos) << "the click started a game\n" << log;
}

}
