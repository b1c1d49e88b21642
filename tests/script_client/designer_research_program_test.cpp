// End to end under X: the ship designer and the research window in a quick-start game, opened by their keys (F2, F3).
// Each window's frame is where the test hook says, its colour strip shows under its title, and Escape closes it. The
// research web pans under a drag and zooms under the wheel while its window stays where it is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/mod_game_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

// Pixels that differ between two pictures along the frame's four edges: the frame is drawn there.
int edgeChanges(const qvtest::XwdImage& before, const qvtest::XwdImage& after, const qvtest::UiRect& frame)
{
    int n = 0;
    auto differs = [&](int x, int y) {
        const qvtest::Rgb a = before.at(x, y), b = after.at(x, y);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    };
    for (int x = frame.x + 4; x < frame.x + frame.w - 4; x += 4)
        n += differs(x, frame.y + 1) + differs(x, frame.y + frame.h - 2);
    for (int y = frame.y + 4; y < frame.y + frame.h - 4; y += 4)
        n += differs(frame.x + 1, y) + differs(frame.x + frame.w - 2, y);
    return n;
}

struct WindowCase {
    const char* name;
    const char* key;
    qvtest::Rgb strip;
};

TEST(DesignerResearchProgram, EachWindowShowsItsFrameAndStripAndClosesOnEscape)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::ModGameProgram game(x.display(), folder.program(), "windowtest", {},
                                {{"QUORVANE_TEST_GAME_SECONDS", "150"}, {"QUORVANE_TEST_UI_RECTS", "1"}});
    ASSERT_TRUE(game.program().started()) << game.program().problem();
    const std::string& log = game.log();
    ASSERT_TRUE(game.logged("UI rect \"top_bar\"", 150s)) << log << game.program().output();
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    std::string why;

    for (const WindowCase& c : {WindowCase{"designer", "F2", {0xE0, 0x82, 0x3C}},
                                WindowCase{"research", "F3", {0x4C, 0xC8, 0xA0}}}) {
        SCOPED_TRACE(c.name);
        std::optional<qvtest::UiRect> mark;
        ASSERT_TRUE(qvtest::waitUntil([&] {
            qvtest::runXdotool({"key", c.key}, x.display());
            std::this_thread::sleep_for(500ms);
            mark = qvtest::shownUiRect(game.readLog(), c.name);
            return mark.has_value();
        }, 60s)) << c.key << " opens the window\n" << log;
        const qvtest::UiRect frame = *mark;
        ASSERT_GT(frame.w, 100);
        qvtest::XwdImage open;
        EXPECT_TRUE(qvtest::waitUntil([&] {
            std::this_thread::sleep_for(300ms);
            open = qvtest::captureScreen(x.display(), game.homePath().string(), why);
            return qvtest::stripPixels(open, frame, c.strip) > frame.w / 2;
        }, 60s)) << "the strip shows under the title " << why;
        // Escape closes the newest window: the strip goes (what lies behind, a star's glow, may share a few of its
        // pixels' colour, never a tenth of a drawn strip's), and the frame's edges change back.
        qvtest::XwdImage closed;
        EXPECT_TRUE(qvtest::waitUntil([&] {
            qvtest::runXdotool({"key", "Escape"}, x.display());
            std::this_thread::sleep_for(500ms);
            closed = qvtest::captureScreen(x.display(), game.homePath().string(), why);
            return qvtest::stripPixels(closed, frame, c.strip) < frame.w / 10;
        }, 60s)) << "Escape closes it " << why;
        EXPECT_GT(edgeChanges(closed, open, frame), 20) << "the frame is drawn at its rectangle";
    }

    const qvtest::ProgramEnd end = game.program().wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << game.program().output();
    EXPECT_EQ(game.readLog().find("Script Exception"), std::string::npos) << log;
}

// Opens the research window by its key; its frame as marked.
std::optional<qvtest::UiRect> openResearch(qvtest::ModGameProgram& game, const std::string& display)
{
    std::optional<qvtest::UiRect> mark;
    const bool opened = qvtest::waitUntil([&] {
        qvtest::runXdotool({"key", "F3"}, display);
        std::this_thread::sleep_for(500ms);
        mark = qvtest::shownUiRect(game.readLog(), "research");
        return mark.has_value();
    }, 60s);
    return opened ? mark : std::nullopt;
}

bool samePlace(const qvtest::UiRect& a, const qvtest::UiRect& b) { return a.x == b.x && a.y == b.y; }

TEST(DesignerResearchProgram, TheResearchWebPansUnderADragAndZoomsUnderTheWheelWhileItsWindowStays)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::ModGameProgram game(x.display(), folder.program(), "webtest", {},
                                {{"QUORVANE_TEST_GAME_SECONDS", "150"}, {"QUORVANE_TEST_UI_RECTS", "1"}});
    ASSERT_TRUE(game.program().started()) << game.program().problem();
    const std::string& log = game.log();
    ASSERT_TRUE(game.logged("UI rect \"top_bar\"", 150s)) << log << game.program().output();
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    const std::optional<qvtest::UiRect> opened = openResearch(game, x.display());
    ASSERT_TRUE(opened.has_value()) << "F3 opens the research window\n" << log;
    const qvtest::UiRect frame = *opened;
    auto tech = [&](const char* id) {
        return qvtest::loggedUiRect(game.readLog(), std::string("research.tech:") + id);
    };
    const std::optional<qvtest::UiRect> first = tech("Engineering"), second = tech("Weaponry");
    ASSERT_TRUE(first && second) << log;
    // Bare ground of the web: right of every node (the widest place of the layout ends 10 pixels before the
    // web's right edge), halfway down.
    const int groundX = frame.x + frame.w - 15, groundY = frame.y + frame.h / 2;
    const auto mouse = [&](std::vector<std::string> arguments) { qvtest::runXdotool(arguments, x.display()); };

    mouse({"mousemove", std::to_string(groundX), std::to_string(groundY)});
    mouse({"mousedown", "1"});
    mouse({"mousemove", std::to_string(groundX - 100), std::to_string(groundY - 40)});
    mouse({"mouseup", "1"});
    std::optional<qvtest::UiRect> panned;
    EXPECT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        panned = tech("Engineering");
        return panned && !samePlace(*panned, *first);
    }, 30s)) << "the drag moves the web\n" << log;
    if (panned) {
        EXPECT_EQ(panned->x, first->x - 100);
        EXPECT_EQ(panned->y, first->y - 40);
    }
    const std::optional<qvtest::UiRect> frameAfter = qvtest::shownUiRect(game.readLog(), "research");
    ASSERT_TRUE(frameAfter.has_value());
    EXPECT_TRUE(samePlace(*frameAfter, frame)) << "the window stays: " << frameAfter->x << "," << frameAfter->y;

    const std::optional<qvtest::UiRect> before = tech("Engineering"), beforeSecond = tech("Weaponry");
    ASSERT_TRUE(before && beforeSecond);
    const int spread = beforeSecond->x - before->x;
    mouse({"mousemove", std::to_string(groundX), std::to_string(groundY)});
    mouse({"click", "4"}); // the wheel turned up: closer
    EXPECT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        const std::optional<qvtest::UiRect> a = tech("Engineering"), b = tech("Weaponry");
        return a && b && b->x - a->x > spread + spread / 10;
    }, 30s)) << "the wheel spreads the web from " << spread << "\n" << log;
    EXPECT_TRUE(samePlace(*qvtest::shownUiRect(game.readLog(), "research"), frame));

    const qvtest::ProgramEnd end = game.program().wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << game.program().output();
    EXPECT_EQ(game.readLog().find("Script Exception"), std::string::npos) << log;
}

}
