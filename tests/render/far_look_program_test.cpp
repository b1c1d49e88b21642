// End to end: a quick start on the default map under a private X server. Zoomed far out, the homeworld and its ships
// are drawn as distant icons in their empire's colour where they are; zoomed in, the homeworld's atmosphere shows as
// a rim just outside its disc. The log of the whole game names no loader error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/empire_colours.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Per empire colour, the pixels within `reach` of the centre that its icons tint.
std::vector<int> tintedPixels(const qvtest::XwdImage& image, const std::vector<qvtest::Rgb>& colours, int reach)
{
    std::vector<int> counts(colours.size());
    const int cx = image.width() / 2, cy = image.height() / 2;
    for (int y = std::max(0, cy - reach); y < std::min(image.height(), cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x < std::min(image.width(), cx + reach); ++x)
            for (size_t i = 0; i < colours.size(); ++i)
                counts[i] += qvtest::tintedBy(image.at(x, y), colours[i], 10);
    return counts;
}

// A quick start on the default map with a fixed seed, until the game runs and the message log shows, with the
// game's window focused and the first screen taken.
class FarLookProgram : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }

    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        ASSERT_TRUE(folder.problem().empty()) << folder.problem();
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_GAME_SECONDS"] = "120";
        environment["QUORVANE_TEST_SEED"] = "5150";
        program = std::make_unique<qvtest::RunningProgram>(
            std::vector<std::string>{"-quickstart", "-verbose"}, environment, folder.program());
        ASSERT_TRUE(program->started()) << program->problem();
        std::string log;
        const bool running = qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            log = qvtest::readFileBytes(root() / "log.txt");
            return log.find("Game loop start ") != std::string::npos &&
                   log.find("Message log: showing ") != std::string::npos;
        }, 120s);
        ASSERT_TRUE(running) << log << program->output();
        std::this_thread::sleep_for(2s); // the view settles on the homeworld
        ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
        near = qvtest::captureScreen(x.display(), home.path().string(), why);
        ASSERT_GT(near.width(), 0) << why;
    }

    // Turns the mouse wheel `steps` times over the screen's centre (button 4 zooms in, 5 out).
    void wheel(int button, int steps)
    {
        ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(near.width() / 2),
                                          std::to_string(near.height() / 2)}, x.display()));
        for (int step = 0; step < steps; ++step)
            ASSERT_TRUE(qvtest::runXdotool({"click", std::to_string(button)}, x.display()));
    }

    // Takes a screen every `pause` until `wanted` holds for one (true) or a minute has passed (false); `image` is the
    // last screen taken.
    template <class Wanted>
    bool screenUntil(qvtest::XwdImage& image, std::chrono::milliseconds pause, Wanted wanted)
    {
        return qvtest::screenUntil(x.display(), home.path().string(), image, wanted, pause, 60s, why);
    }

    // The game runs to its end; its log then names no loader error.
    void expectCleanEnd()
    {
        const qvtest::ProgramEnd end = program->wait(240s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program->output();
        const std::string log = qvtest::readFileBytes(root() / "log.txt");
        for (const char* problem : {" error ", "not loaded", "Could not open"})
            EXPECT_EQ(log.find(problem), std::string::npos) << problem << " in:\n" << log;
    }

    qvtest::XServer x;
    qvtest::ProgramFolder folder;
    qvtest::TempHome home;
    std::unique_ptr<qvtest::RunningProgram> program;
    qvtest::XwdImage near;
    std::string why; // why the last screen could not be taken
};

TEST_F(FarLookProgram, FarAwayTheHomeSystemShowsIconsInItsEmpiresColour)
{
    // Sixteen steps out, toward the centre where the homeworld is: beyond drawing distance for its mesh, its icon
    // and its ships' take their place.
    wheel(5, 16);
    const std::vector<qvtest::Rgb> colours = qvtest::empireColours();
    ASSERT_GE(colours.size(), 4u);
    qvtest::XwdImage far;
    std::vector<int> tinted;
    const bool iconsShown = screenUntil(far, 300ms, [&](const qvtest::XwdImage& image) {
        tinted = tintedPixels(image, colours, 40);
        return *std::max_element(tinted.begin(), tinted.end()) >= 40;
    });
    EXPECT_TRUE(iconsShown) << "no icon in an empire's colour around the homeworld: " << testing::PrintToString(tinted)
                            << " " << why;
    const std::vector<int> before = tintedPixels(near, colours, 40);
    const size_t own = size_t(std::max_element(tinted.begin(), tinted.end()) - tinted.begin());
    EXPECT_LT(before[own] * 2, tinted[own]) << "up close the mesh, not its icon, fills the centre";

    expectCleanEnd();
}

// With this seed the homeworld wears the blue haze: blue well above red and above green.
bool isBlueHaze(const qvtest::Rgb& p) { return p.b >= p.r + 12 && p.b >= p.g + 4; }
// The temperate surface: green above blue, where the light falls.
bool isSurface(const qvtest::Rgb& p) { return p.g > p.b + 4 && p.g > 30; }

// The planet's disc about the screen's centre, seen along 36 rays: its radius (the median of the outermost surface
// pixel along each ray), the rays with haze in the six pixels just outside the disc, and the haze pixels 15 to 30
// pixels out.
struct Rim {
    int radius = 0, hazyRays = 0, hazeFarOut = 0;
};

Rim rimOf(const qvtest::XwdImage& image)
{
    constexpr int rays = 36, reach = 400;
    const int cx = image.width() / 2, cy = image.height() / 2;
    auto along = [&](int ray, int r) {
        const double a = ray * 2 * 3.14159265358979 / rays;
        return image.at(cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * std::sin(a))));
    };
    std::vector<int> edges;
    for (int ray = 0; ray < rays; ++ray) {
        int edge = 0;
        for (int r = 0; r < reach; ++r)
            if (isSurface(along(ray, r)))
                edge = r;
        edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end());
    Rim rim;
    rim.radius = edges[rays / 2];
    for (int ray = 0; ray < rays; ++ray) {
        int hazy = 0;
        for (int r = rim.radius + 1; r <= rim.radius + 6; ++r)
            hazy += isBlueHaze(along(ray, r));
        rim.hazyRays += hazy >= 2;
        for (int r = rim.radius + 15; r <= rim.radius + 30; ++r)
            rim.hazeFarOut += isBlueHaze(along(ray, r));
    }
    return rim;
}

// Twelve steps in, the homeworld's disc fills a good part of the screen (clear of the windows): just outside it
// the atmosphere's shell shows as a blue rim where the star's light falls, and further out there is only space.
TEST_F(FarLookProgram, NearTheHomeworldItsAtmosphereRimShows)
{
    wheel(4, 12);
    qvtest::XwdImage image;
    Rim rim, before;
    const bool settled = screenUntil(image, 500ms, [&](const qvtest::XwdImage& shown) {
        before = rim;
        rim = rimOf(shown);
        return rim.radius >= 100 && rim.radius <= 260 && std::abs(rim.radius - before.radius) <= 1;
    });
    ASSERT_TRUE(settled) << "the zoomed disc's radius " << rim.radius << " " << why;
    EXPECT_GE(rim.hazyRays, 6) << "no haze just outside the disc of radius " << rim.radius;
    EXPECT_EQ(rim.hazeFarOut, 0) << "haze far outside the disc of radius " << rim.radius;
    expectCleanEnd();
}

} // namespace
