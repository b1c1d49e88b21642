// End to end: a mod's GUI module shows a profiler window found by its id, animates it to a target, puts it on the
// Escape stack with a callback that hides it when closed; a real Escape key closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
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
namespace fs = std::filesystem;

namespace {

// The title bars of windows in one colour nothing else on screen has (alpha given: drawn opaque).
constexpr qvtest::Rgb titleBar{250, 20, 200};
const char* const guiColours = "Active-Border: 255, 250, 20, 200\nInactive-Border: 255, 250, 20, 200\n";

// The script profiler window (id -42501) starts hidden at (100, 360), 400 by 250; the module moves it to (300, 150).
const char* const guiModule = R"(
GuiElement@ window;
bool reported = false;
class HideOnClose : GuiCallback {
    bool OnEvent(const GUIEvent& e) {
        if (e.EventType != GEVT_Closed) return false;
        e.Caller.setVisible(false);
        print("GUI test: closed by Escape");
        return true;
    }
}
void tick(float seconds) {
    if (window is null) {
        @window = getElementByID(-42501, null);
        GuiWindow@ typed = window;
        if (typed is null) { print("GUI test: no profiler window"); return; }
        window.setVisible(true);
        animate(window, pos2di(300, 150), window.getSize(), 800);
        bindEscapeEvent(window);
        bindGuiCallback(window, HideOnClose());
        return;
    }
    if (!reported && !isAnimating(window)) {
        reported = true;
        pos2di at = window.getPosition();
        print("GUI test: window at " + at.x + "," + at.y);
    }
}
)";

// Pixels of the colour (within a small tolerance) in a rectangle.
int countColour(const qvtest::XwdImage& image, int left, int top, int right, int bottom, const qvtest::Rgb& colour)
{
    auto near = [](int a, int b) { return a - b < 8 && b - a < 8; };
    int count = 0;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = left; x < right && x < image.width(); ++x) {
            const qvtest::Rgb pixel = image.at(x, y);
            count += near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b);
        }
    return count;
}

bool runTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && qvtest::waitForChild(pid, 30s).exitCode == 0;
}

TEST(GuiScriptsProgram, AModuleAnimatesAWindowAndEscapeClosesIt)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    folder.replaceFile("Game Data/gui.txt", guiColours);
    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    qvtest::writeFileBytes(root / "Mods/guitest/modinfo.txt", "Name: GUI test\n");
    qvtest::writeFileBytes(root / "Mods/guitest/Game Data/gui/gui.as", guiModule);
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "40"; // long enough for the Escape on a loaded machine
    qvtest::RunningProgram program({"-quickstart", "+mod", "guitest", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();

    std::string log;
    const bool arrived = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        log = qvtest::readFileBytes(root / "log.txt");
        return log.find("GUI test: window at ") != std::string::npos;
    }, 120s);
    ASSERT_TRUE(arrived) << log << program.output();
    EXPECT_NE(log.find("GUI test: window at 300,150"), std::string::npos) << log;

    // The frame that shows it may come a while after the GUI worker moved it (software rendering is slow).
    std::string why;
    qvtest::XwdImage screen;
    const bool shown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms); // a screenshot is a whole program run: not in a tight loop
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        return countColour(screen, 310, 154, 690, 162, titleBar) > 2000;
    }, 60s);
    ASSERT_TRUE(shown) << "the title bar at the target " << why;
    EXPECT_LT(countColour(screen, 110, 364, 290, 372, titleBar), 100) << "nothing left where it started";

    ASSERT_TRUE(runTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "key", "Escape"}, x.display()));
    const bool closed = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        log = qvtest::readFileBytes(root / "log.txt");
        return log.find("GUI test: closed by Escape") != std::string::npos;
    }, 60s);
    EXPECT_TRUE(closed) << log;
    const bool gone = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        return countColour(screen, 310, 154, 690, 162, titleBar) < 100;
    }, 30s);
    EXPECT_TRUE(gone) << "the hidden window is no longer drawn";

    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    log = qvtest::readFileBytes(root / "log.txt");
    EXPECT_EQ(log.find("GUI test: no profiler window"), std::string::npos);
    EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
}

}
