// End to end: the particle editor of the real program on a private X server. "+developer" shows "#MM_PartEd"; the
// editor shows the thrust's warm colours at the centre over Dark Blue; Pause holds the picture, Play moves it again,
// and Reset clears the particles.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_tools.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using qvtest::countColour;
using qvtest::runXTool;

constexpr qvtest::Rgb darkBlue{0, 0, 30};

class ParticleEditorProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }
    bool run(const std::vector<std::string>& arguments) { return runXTool(arguments, x.display()); }
    void click(int atX, int atY)
    {
        ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(atX), std::to_string(atY)}));
        ASSERT_TRUE(run({"xdotool", "click", "1"}));
    }
    void clickMark(const std::string& name)
    {
        std::optional<qvtest::UiRect> found;
        ASSERT_TRUE(qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            found = qvtest::loggedUiRect(log(), name);
            return found.has_value();
        }, 60s)) << name << "\n" << log();
        click(found->centreX(), found->centreY());
        // Away from the panels, so no tooltip covers the centre.
        ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(window.width / 2),
                         std::to_string(window.height - 10)}));
    }
    qvtest::XwdImage screen() const
    {
        std::string why;
        return qvtest::captureScreen(x.display(), home.path().string(), why);
    }
    template <class Check>
    bool screenShows(Check&& check, std::chrono::seconds limit = 60s)
    {
        std::string why;
        return qvtest::screenUntil(x.display(), home.path().string(), shot, check, 300ms, limit, why);
    }
    // The square of half size 150 about the centre, where the preview runs.
    std::vector<uint32_t> centre(const qvtest::XwdImage& image) const
    {
        std::vector<uint32_t> out;
        for (int y = window.height / 2 - 150; y < window.height / 2 + 150; ++y)
            for (int x0 = window.width / 2 - 150; x0 < window.width / 2 + 150; ++x0) {
                const qvtest::Rgb p = image.at(x0, y);
                out.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b));
            }
        return out;
    }
    // Warm pixels: the thrust's yellow and orange keys (red high, blue low).
    int warmPixels(const qvtest::XwdImage& image) const
    {
        int n = 0;
        for (const uint32_t p : centre(image))
            if ((p >> 16 & 0xFF) > 120 && (p & 0xFF) < 90)
                ++n;
        return n;
    }
    int backgroundPixels(const qvtest::XwdImage& image) const
    {
        return countColour(image, window.width / 2 - 150, window.height / 2 - 150, window.width / 2 + 150,
                           window.height / 2 + 150, darkBlue);
    }

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
    qvtest::XwdImage shot;
};

TEST_F(ParticleEditorProgram, ShowsTheThrustPausesPlaysAndResets)
{
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    qvtest::RunningProgram program({"+developer", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XwdImage menu;
    ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, menu)) << program.output() << log();
    ASSERT_TRUE(run({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}));
    click(window.width - 65, window.height - 12); // "#MM_PartEd"
    ASSERT_TRUE(screenShows([&](const qvtest::XwdImage& s) { return warmPixels(s) > 30; }))
        << "the thrust's colours at the centre\n" << log();

    clickMark("Particle Pause");
    std::this_thread::sleep_for(300ms); // a frame drawn after the click
    const std::vector<uint32_t> paused = centre(screen());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(centre(screen()), paused) << "paused: nothing moves";

    clickMark("Particle Play");
    EXPECT_TRUE(screenShows([&](const qvtest::XwdImage& s) { return centre(s) != paused; }, 30s)) << "playing";

    clickMark("Particle Pause");
    clickMark("Particle Reset");
    const int square = 300 * 300;
    EXPECT_TRUE(screenShows([&](const qvtest::XwdImage& s) { return backgroundPixels(s) == square; }, 30s))
        << "reset while paused: no particle until Play";
}

}
