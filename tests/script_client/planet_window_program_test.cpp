// End to end: in a quick-start game the planet window opens on the homeworld, its frame is drawn at the rectangle
// that the interface logs for it, a click on a design's button at its logged rectangle queues that ship, and the
// Escape key closes the window.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/mod_game_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

// A mod's GUI module opens the planet window on the played empire's first planet a few seconds into the game (the
// galaxy's double click reaches the same function through the module "gui").
const char* const opener = R"(
import void openPlanetWindow(Object@ planet) from "planet_window";
float waited = 0;
bool opened = false;
void tick(float seconds) {
    waited += seconds;
    if (opened || waited < 3) return;
    const Empire@ player = getActiveEmpire();
    if (player is null) return;
    SysObjList list;
    for (uint s = 0; s < getSystemCount() && !opened; ++s) {
        list.prepare(getSystem(s));
        for (uint i = 0; i < list.childCount && !opened; ++i) {
            Object@ obj = list.getChild(i);
            if (obj !is null && obj.toPlanet() !is null && obj.getOwner() is player) {
                opened = true;
                openPlanetWindow(obj);
            }
        }
    }
    list.prepare(null);
}
)";

TEST(PlanetWindowProgram, TheFrameIsDrawnAtItsLoggedRectangleAndADesignButtonQueuesTheShip)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::ModGameProgram game(x.display(), folder.program(), "planettest", {{"Game Data/gui/opener.as", opener}},
                                {{"QUORVANE_TEST_GAME_SECONDS", "150"}, // room for a slow start on a loaded machine
                                 {"QUORVANE_TEST_UI_RECTS", "1"}});
    qvtest::RunningProgram& program = game.program();
    ASSERT_TRUE(program.started()) << program.problem();
    const std::string& log = game.log();
    auto logged = [&](const std::string& text, std::chrono::seconds limit) { return game.logged(text, limit); };
    // The message log marks itself as the interface starts: the screen without the planet window.
    ASSERT_TRUE(logged("UI rect \"message_log\"", 120s)) << log << program.output();
    std::string why;
    const qvtest::XwdImage before = qvtest::captureScreen(x.display(), game.homePath().string(), why);
    ASSERT_GT(before.width(), 0) << why;

    ASSERT_TRUE(logged("Planet window: showing ", 60s)) << log;
    ASSERT_TRUE(logged("UI rect \"planet_window.build:Scout\"", 60s)) << log;
    const std::optional<qvtest::UiRect> frame = qvtest::shownUiRect(log, "planet_window");
    ASSERT_TRUE(frame) << log;
    EXPECT_GT(frame->w, 300);
    EXPECT_GT(frame->h, 300);
    qvtest::XwdImage shown;
    const bool drawn = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms); // a screenshot is a whole program run: not in a tight loop
        shown = qvtest::captureScreen(x.display(), game.homePath().string(), why);
        return qvtest::changedAlongEdge(before, shown, *frame) > (frame->w + frame->h) * 4;
    }, 60s);
    EXPECT_TRUE(drawn) << "the window's frame along its logged rectangle " << why;
    const qvtest::XwdImage opened = shown;

    const std::optional<qvtest::UiRect> scout = qvtest::shownUiRect(log, "planet_window.build:Scout");
    ASSERT_TRUE(scout) << log;
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(scout->centreX()),
                                      std::to_string(scout->centreY())}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    EXPECT_TRUE(logged("Planet window: queued 1 Scout", 60s)) << log;

    // The window is the newest on the Escape stack: the key closes it, and its frame is gone.
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "Escape"}, x.display()));
    EXPECT_TRUE(logged("Planet window: closed", 60s)) << log;
    const bool gone = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        const qvtest::XwdImage closed = qvtest::captureScreen(x.display(), game.homePath().string(), why);
        return qvtest::changedAlongEdge(opened, closed, *frame) > (frame->w + frame->h) * 4;
    }, 60s);
    EXPECT_TRUE(gone) << "the closed window is no longer drawn " << why;

    const qvtest::ProgramEnd end = program.wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    EXPECT_EQ(game.readLog().find("Script Exception"), std::string::npos) << log;
}

}
