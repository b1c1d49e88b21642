// End to end: the main menu's backdrop shown from its cached texture looks as the backdrop drawn whole in every
// frame. Both runs hold the engine's clock still at the same time and draw the same planet, so the two screens
// must agree pixel by pixel, but for the antialiased edges of the whole drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_png.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Difference {
    int pixels = 0;  // with a channel more than the tolerance apart
    int largest = 0; // the largest channel difference anywhere
};

Difference compare(const qvtest::XwdImage& a, const qvtest::XwdImage& b, int tolerance)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const qvtest::Rgb p = a.at(x, y), q = b.at(x, y);
            const int most = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            d.largest = std::max(d.largest, most);
            d.pixels += most > tolerance;
        }
    return d;
}

// Pixels with some channel above 40: the scene's lit planet, station and sun, not the dark starfield alone.
int brightPixels(const qvtest::XwdImage& screen)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const qvtest::Rgb p = screen.at(x, y);
            count += std::max({p.r, p.g, p.b}) > 40;
        }
    return count;
}

class MenuBackdropProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    // The menu's screen of one run, the cache on or off, taken once the menu has drawn a while.
    qvtest::XwdImage menuScreen(bool cached)
    {
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_MENU_STILL"] = "100000"; // the sun 80 degrees round, the same in both runs
        environment["QUORVANE_TEST_SEED"] = "7";            // the same planet
        environment["QUORVANE_TEST_MENU_NO_CACHE"] = cached ? "" : "1";
        qvtest::RunningProgram program({"-verbose"}, environment);
        EXPECT_TRUE(program.started()) << program.problem();
        qvtest::XServer::Window window;
        qvtest::XwdImage screen;
        if (!menutest::waitForMainMenu(x, home.path(), window, screen)) {
            ADD_FAILURE() << "no menu: " << program.output();
            return {};
        }
        std::this_thread::sleep_for(1s); // frames after the first: a cache drawn once must still show
        std::string why;
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        EXPECT_FALSE(screen.empty()) << why;
        x.closeWindow(window);
        const qvtest::ProgramEnd end = program.wait(120s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
        const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
        if (cached) {
            // Once, and again only if the window changed size while it was put up.
            unsigned drawn = 0, frames = 0;
            const size_t at = log.rfind("Menu backdrop: drawn");
            EXPECT_TRUE(at != std::string::npos &&
                        std::sscanf(log.c_str() + at, "Menu backdrop: drawn %u times for %u frames", &drawn, &frames) == 2)
                << log;
            EXPECT_TRUE(drawn >= 1 && drawn <= 2 && frames > 10) << "a still scene is drawn into the cache "
                                                                 << drawn << " times for " << frames << " frames";
        }
        return screen;
    }

    qvtest::TempHome home;
    qvtest::XServer x;
};

TEST_F(MenuBackdropProgram, TheCachedBackdropLooksAsTheWholeOne)
{
    const qvtest::XwdImage whole = menuScreen(false);
    const qvtest::XwdImage cached = menuScreen(true);
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(cached.empty());
    ASSERT_EQ(whole.width(), cached.width());
    ASSERT_EQ(whole.height(), cached.height());
    const fs::path pictures = fs::current_path() / "test_output" / "menu_backdrop";
    qvtest::writeScreenPng(whole, {0, 0, whole.width(), whole.height()}, pictures / "whole.png");
    qvtest::writeScreenPng(cached, {0, 0, cached.width(), cached.height()}, pictures / "cached.png");

    const int screenPixels = whole.width() * whole.height();
    EXPECT_GT(brightPixels(whole), screenPixels / 20) << "the scene shows at all";
    // The whole drawing goes to a window that may be multisampled, the cache to a texture that is not: the
    // silhouettes of the planet and the station may differ by a pixel's blend along their edges, nothing more.
    const Difference d = compare(whole, cached, 12);
    EXPECT_LT(d.pixels, screenPixels / 200) << "pixels apart by more than 12 (largest " << d.largest
                                            << "); pictures in " << pictures;
}

}
