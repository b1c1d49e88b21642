// End to end: a quick start with a mod whose GUI module logs the galaxy view's hooks, driven by synthetic X input.
// A click at the screen centre reaches onClick, a left drag draws the green box (seen mid-drag in a screenshot) and
// selects through onBoxSelect, and a right click on empty space gives every selected ship a move order.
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

const char* const guiModule = R"(
float shown = 0;
bool ready = false;
int boxed = 0;
bool reportedBox = false;
bool reportedMoves = false;
void onClick(Object@ o) { print("GUI test: onClick " + o.getName()); selectObject(o); }
void onBoxSelect(Object@ o) { addSelectedObject(o); ++boxed; }
void onRightClick(Object@ o) { print("GUI test: onRightClick " + o.getName()); }
string lastHover = "";
void OnMouseOverContext(Object@ o, pos2di p) {
    string now = o is null ? "none" : o.getName();
    if (now != lastHover) { lastHover = now; print("GUI test: hover " + now + " at " + p.x + "," + p.y); }
}
void tick(float seconds) {
    shown += seconds;
    if (!ready && shown > 3) { ready = true; print("GUI test: ready"); }
    if (boxed > 0 && !reportedBox) {
        reportedBox = true;
        print("GUI test: box selected " + getSelectedObjectCount());
        for (uint i = 0; i < getSelectedObjectCount(); ++i)
            print("GUI test: selected " + getSelectedObject(i).getName());
    }
    uint n = getSelectedObjectCount();
    if (!reportedBox || reportedMoves || n == 0) return;
    uint moving = 0;
    for (uint i = 0; i < n; ++i) {
        OrderList list;
        if (list.prepare(getSelectedObject(i)) && list.hasOrder(OrdT_Move)) ++moving;
    }
    if (moving == n) { reportedMoves = true; print("GUI test: every selected ship moves " + n); }
}
)";

bool runTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && qvtest::waitForChild(pid, 30s).exitCode == 0;
}

// xdotool on the game's window: the arguments follow a search that names it (%1).
bool onWindow(const std::vector<std::string>& command, const std::string& display)
{
    std::vector<std::string> arguments = {"xdotool", "search", "--name", "^Quorvane$"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return runTool(arguments, display);
}

bool isBoxGreen(const qvtest::Rgb& c) { return c.g > 230 && c.r < 30 && c.b < 30; }

int greenOnRow(const qvtest::XwdImage& image, int y, int left, int right)
{
    int n = 0;
    for (int x = left; x < right && x < image.width(); ++x)
        n += y < image.height() && isBoxGreen(image.at(x, y));
    return n;
}

TEST(GalaxyViewProgram, ClickBoxAndMoveWithTheMouse)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    qvtest::writeFileBytes(root / "Mods/viewtest/modinfo.txt", "Name: View test\n");
    qvtest::writeFileBytes(root / "Mods/viewtest/Game Data/gui/gui.as", guiModule);
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "60";
    qvtest::RunningProgram program({"-quickstart", "+mod", "viewtest", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();

    std::string log;
    auto logged = [&](const std::string& text, std::chrono::seconds limit) {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            log = qvtest::readFileBytes(root / "log.txt");
            return log.find(text) != std::string::npos;
        }, limit);
    };
    ASSERT_TRUE(logged("GUI test: ready", 120s)) << log << program.output();
    ASSERT_TRUE(onWindow({"windowfocus", "--sync"}, x.display()));

    // The window fills the 1280 x 1024 screen (the desktop resolution); the camera's start view has a planet at its
    // centre.
    ASSERT_TRUE(onWindow({"mousemove", "--window", "%1", "640", "512"}, x.display()));
    std::this_thread::sleep_for(500ms); // a few frames hover it
    ASSERT_TRUE(runTool({"xdotool", "click", "1"}, x.display()));
    EXPECT_TRUE(logged("GUI test: onClick ", 30s)) << log;

    // The wheel backs away from the homeworld, so the ships around it come into view. The box and the right click
    // keep clear of the default interface's windows (the stores at the top right, the message log at the bottom left).
    ASSERT_TRUE(runTool({"xdotool", "click", "--repeat", "8", "--delay", "50", "5"}, x.display()));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(onWindow({"mousemove", "--window", "%1", "60", "240"}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "mousedown", "1"}, x.display()));
    ASSERT_TRUE(onWindow({"mousemove", "--window", "%1", "600", "500"}, x.display()));
    ASSERT_TRUE(onWindow({"mousemove", "--window", "%1", "1220", "840"}, x.display()));
    std::string why;
    qvtest::XwdImage screen;
    const bool boxShown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        return greenOnRow(screen, 240, 100, 1200) > 1000 && greenOnRow(screen, 840, 100, 1200) > 1000;
    }, 60s);
    EXPECT_TRUE(boxShown) << "the box's top and bottom edges in green " << why;
    ASSERT_TRUE(runTool({"xdotool", "mouseup", "1"}, x.display()));
    EXPECT_TRUE(logged("GUI test: box selected ", 30s)) << log;

    ASSERT_TRUE(onWindow({"mousemove", "--window", "%1", "1260", "1000"}, x.display()));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(runTool({"xdotool", "click", "3"}, x.display()));
    EXPECT_TRUE(logged("GUI test: every selected ship moves ", 30s)) << log;

    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended) << program.output();
    EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
}

} // namespace
