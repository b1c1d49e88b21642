// End to end: in a quick-start game the message log shows a message in its colour, and a click on its hook link
// runs the hook that the log's module registered (a window link: it opens the window it names).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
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
namespace fs = std::filesystem;

namespace {

// A mod's server module posts one message to the played empire, a magenta hook link that names the message log.
const char* const poster = R"(
bool posted = false;
void tick(float seconds) {
    if (posted) return;
    Empire@ emp = getPlayerEmpire();
    if (emp is null) return;
    posted = true;
    emp.postMessage("#c:ff00ff##link:h:ui:messages#Hail from the magenta fleet#link##c#");
}
)";
struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, pixels = 0;
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++pixels;
    }
};

// The glyphs' cores in the message's colour inside `area`. The log lifts dark colours to a floor of brightness:
// FF00FF shows as FF19FF. A first contact with a fuchsia empire (FF2DFF, bright enough as it is) or a purple one
// (C300C3, shown D13AD1) puts a name in the log too, so the band stops short of those and their blended edges.
Box magentaPixels(const qvtest::XwdImage& image, const Box& area)
{
    Box box;
    for (int y = area.top; y <= area.bottom && y < image.height(); ++y)
        for (int x = area.left; x <= area.right && x < image.width(); ++x) {
            const qvtest::Rgb p = image.at(x, y);
            if (p.r > 235 && p.g < 35 && p.b > 235)
                box.add(x, y);
        }
    return box;
}

// The cores of the message's 27 letters come to about 100 pixels (edges blended with the panel do not count).
constexpr int enoughPixels = 50;

bool runTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && qvtest::waitForChild(pid, 30s).exitCode == 0;
}

TEST(RichTextProgram, TheMessageLogShowsAColouredMessageWhoseHookLinkRunsTheModulesHook)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    qvtest::writeFileBytes(root / "Mods/richtest/modinfo.txt", "Name: Rich text test\n");
    qvtest::writeFileBytes(root / "Mods/richtest/Game Data/scripts/server/poster.as", poster);
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "60";
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    qvtest::RunningProgram program({"-quickstart", "+mod", "richtest", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();

    std::string log;
    std::optional<qvtest::UiRect> place;
    const bool marked = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        log = qvtest::readFileBytes(root / "log.txt");
        place = qvtest::loggedUiRect(log, "message_log");
        return place.has_value();
    }, 120s);
    ASSERT_TRUE(marked) << log << program.output();
    const Box panel{place->x, place->y, place->x + place->w, place->y + place->h, 0};
    std::string why;
    Box words;
    const bool shown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms); // a screenshot is a whole program run: not in a tight loop
        words = magentaPixels(qvtest::captureScreen(x.display(), home.path().string(), why), panel);
        return words.pixels > enoughPixels;
    }, 60s);
    ASSERT_TRUE(shown) << "no text in the message's colour in the log's window " << why << "\n" << log;
    EXPECT_LT(words.bottom - words.top, 20) << "one line of text";

    // A message that comes meanwhile pushes the line down (the newest is on top): each try clicks where it is now.
    ASSERT_TRUE(runTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    const bool hooked = qvtest::waitUntil([&] {
        words = magentaPixels(qvtest::captureScreen(x.display(), home.path().string(), why), panel);
        if (words.pixels < enoughPixels)
            return false;
        const int cx = (words.left + words.right) / 2, cy = (words.top + words.bottom) / 2;
        runTool({"xdotool", "mousemove", "--sync", std::to_string(cx), std::to_string(cy)}, x.display());
        runTool({"xdotool", "click", "1"}, x.display());
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            log = qvtest::readFileBytes(root / "log.txt");
            return log.find("Message log: window messages") != std::string::npos;
        }, 5s);
    }, 60s);
    EXPECT_TRUE(hooked) << "the click on the link ran the hook, with the link's argument\n" << log;

    const qvtest::ProgramEnd end = program.wait(180s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    log = qvtest::readFileBytes(root / "log.txt");
    EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
}

}
