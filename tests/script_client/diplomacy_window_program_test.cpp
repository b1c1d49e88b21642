// End to end: the diplomacy window in a quick-start game, opened by its key (F4). The log names the window's
// rectangles; the screen shows the frame there and the relation badge in one of its colours, and Escape closes the
// window again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The relation badge's colours (not met, peace, war, allied).
constexpr int badgeColours[4][3] = {{0x80, 0x80, 0x80}, {0x3C, 0xB4, 0x5A}, {0xD2, 0x28, 0x28}, {0x3C, 0x78, 0xDC}};

// Gives the count for the best matching single colour, not the sum over all four, so a mix of
// colours cannot pass for a drawn badge. Two pixels are left out on every side to skip the badge's
// edge: a 24 by 14 badge has 20 * 10 = 200 pixels to look at.
int badgePixels(const qvtest::XwdImage& image, const qvtest::UiRect& badge)
{
    int best = 0;
    for (const auto& c : badgeColours) {
        int n = 0;
        for (int y = badge.y + 2; y < badge.y + badge.h - 2 && y < image.height(); ++y)
            for (int x = badge.x + 2; x < badge.x + badge.w - 2 && x < image.width(); ++x) {
                const qvtest::Rgb p = image.at(x, y);
                // Each channel may be off by up to 15, so 0x3C (60) matches 45 to 75.
                n += std::abs(p.r - c[0]) < 16 && std::abs(p.g - c[1]) < 16 && std::abs(p.b - c[2]) < 16;
            }
        best = std::max(best, n);
    }
    return best;
}

// Pixels of the window's border rows and columns that differ between two screens.
int frameChanges(const qvtest::XwdImage& a, const qvtest::XwdImage& b, const qvtest::UiRect& r, int& total)
{
    // Points off the screen are skipped and not counted in `total`, so callers should judge the
    // result as a share of `total`. Both pictures are read at the same points but only the size of
    // `a` is checked, so they must be equally large.
    int changed = 0;
    total = 0;
    auto compare = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= a.width() || y >= a.height())
            return;
        const qvtest::Rgb p = a.at(x, y), q = b.at(x, y);
        ++total;
        changed += p.r != q.r || p.g != q.g || p.b != q.b;
    };
    // The lines lie one pixel inside the rectangle. The rows and columns both take in the four
    // corner points, which therefore count twice: a 102 by 102 frame wholly on screen gives 2 *
    // 100 + 2 * 100 = 400.
    for (int x = r.x + 1; x < r.x + r.w - 1; ++x) {
        compare(x, r.y + 1);
        compare(x, r.y + r.h - 2);
    }
    for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
        compare(r.x + 1, y);
        compare(r.x + r.w - 2, y);
    }
    return changed;
}

TEST(DiplomacyWindowProgram, TheWindowShowsItsFrameAndBadgeAndEscapeClosesIt)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "60";
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();

    // F4 opens the window once the interface runs.
    std::string log;
    // The top bar's line in the log is the sign that the interface is up; keys sent before that
    // could be lost.
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        log = qvtest::readFileBytes(root / "log.txt");
        return log.find("UI rect \"top_bar\"") != std::string::npos;
    }, 150s)) << log << program.output();
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    // The key is sent again on each try until the log shows the window, with half a second for the
    // program to react and write its line.
    ASSERT_TRUE(qvtest::waitUntil([&] {
        qvtest::runXdotool({"key", "F4"}, x.display());
        std::this_thread::sleep_for(500ms);
        log = qvtest::readFileBytes(root / "log.txt");
        return qvtest::shownUiRect(log, "diplomacy").has_value();
    }, 60s)) << log;
    // A missing mark becomes a default rectangle, so the width checks below end the test with the
    // log printed instead of an empty optional being read.
    const qvtest::UiRect frame = qvtest::loggedUiRect(log, "diplomacy").value_or(qvtest::UiRect{});
    const qvtest::UiRect badge = qvtest::loggedUiRect(log, "diplomacy.relation").value_or(qvtest::UiRect{});
    ASSERT_GT(frame.w, 100) << log;
    ASSERT_GT(badge.w, 8) << log;
    EXPECT_TRUE(badge.x > frame.x && badge.x + badge.w < frame.x + frame.w && badge.y > frame.y) << log;

    std::string why;
    // Declared outside the lambda because the last capture, the one with the badge drawn, is
    // compared with `closed` further down.
    qvtest::XwdImage open;
    EXPECT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        open = qvtest::captureScreen(x.display(), home.path().string(), why);
        // The badge must be more than half filled with one relation colour; the 4 taken off each
        // side length match the inset of badgePixels. For a 24 by 14 badge that means more than
        // 100 pixels.
        return badgePixels(open, badge) > (badge.w - 4) * (badge.h - 4) / 2;
    }, 60s)) << "the badge shows a relation colour " << why;

    // Escape closes the newest window: the badge goes, and the frame's border pixels change back.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "640", "900"}, x.display()));
    qvtest::XwdImage closed;
    EXPECT_TRUE(qvtest::waitUntil([&] {
        qvtest::runXdotool({"key", "Escape"}, x.display());
        std::this_thread::sleep_for(500ms);
        closed = qvtest::captureScreen(x.display(), home.path().string(), why);
        // A few pixels of what lies behind the window may resemble a badge colour, so the limit is
        // not zero.
        return badgePixels(closed, badge) < 8;
    }, 60s)) << "Escape closes the window " << why;
    int total = 0;
    const int changed = frameChanges(open, closed, frame, total);
    // With 400 points compared, more than 300 must differ. Some slack is needed because a frame
    // pixel can happen to equal the one behind it.
    EXPECT_GT(changed, total * 3 / 4) << "the frame was drawn along the window's edge: " << changed << " of " << total;

    const qvtest::ProgramEnd end = program.wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    // Read again after the program has ended, so that exceptions logged while closing down count
    // too.
    log = qvtest::readFileBytes(root / "log.txt");
    EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
}

}
