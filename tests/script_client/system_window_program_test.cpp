// End to end: the default interface's system window in a quick-start game. The map shows the home system's planets
// where the module says they are and their orbits as faint loops through those places, the compass shows its
// colours, the minimize button moves the window to the bottom row and restore brings it back, and Escape first hides
// it and then reaches the escape menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/mod_game_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

// The window's place on the 1280 by 1024 screen (the module puts it 20 pixels from the right, at y 260): the map at
// 1010,286 (240 square), the compass at 1010,530 (40 square), the minimize button 30 pixels in from the right.
constexpr int windowLeft = 1280 - 260 - 20, windowTop = 260;
constexpr int mapLeft = windowLeft + 10, mapTop = windowTop + 26;
constexpr int compassLeft = windowLeft + 10, compassTop = windowTop + 270;
constexpr int minimizeX = windowLeft + 260 - 30, minimizeY = windowTop + 11;
// Minimized: the first slot of the bottom row (150 wide, the skin's 15-pixel buttons + 6 high); restore keeps its
// distance to the window's right edge.
constexpr int restoreX = 150 - 30, restoreY = 1024 - 21 + 11;

struct Rgb8 {
    int r, g, b;
};
constexpr Rgb8 north{0xE0, 0x3C, 0x3C}, south{0x3C, 0xA0, 0xE0};

int countNear(const qvtest::XwdImage& image, int left, int top, int right, int bottom, Rgb8 c)
{
    int n = 0;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = left; x < right && x < image.width(); ++x) {
            const qvtest::Rgb p = image.at(x, y);
            n += std::abs(p.r - c.r) < 24 && std::abs(p.g - c.g) < 24 && std::abs(p.b - c.b) < 24;
        }
    return n;
}

int compassPixels(const qvtest::XwdImage& image, Rgb8 c)
{
    return countNear(image, compassLeft, compassTop, compassLeft + 40, compassTop + 40, c);
}

// The map draws orbits in faint white over its background: a pixel of a loop is the background moved part of the way
// to white, by the same share in each channel (a share of about 0.2 for one stroke, more where strokes meet).
bool isOrbit(const qvtest::Rgb& p, const qvtest::Rgb& empty)
{
    const int under[3] = {empty.r, empty.g, empty.b}, shown[3] = {p.r, p.g, p.b};
    double least = 1, most = 0;
    for (int i = 0; i < 3; ++i) {
        const double share = double(shown[i] - under[i]) / (255 - under[i]);
        least = std::min(least, share);
        most = std::max(most, share);
    }
    return least >= 0.12 && most <= 0.45 && most - least <= 0.05;
}

bool orbitNear(const qvtest::XwdImage& image, int x, int y, const qvtest::Rgb& empty)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (isOrbit(image.at(x + dx, y + dy), empty))
                return true;
    return false;
}

// Follows the loop through the planet at (px, py) once around the star at the map's centre, in 64 steps: at each
// step it looks along the ray from the centre within 2 pixels of the loop's last found distance (the orbits are
// ellipses turned about the star, whose distance changes by less than that from one step to the next). Returns the
// steps where the loop was found; where a name or another planet hides it, the distance is kept.
int pointsOnLoop(const qvtest::XwdImage& image, int px, int py, const qvtest::Rgb& empty)
{
    const int cx = mapLeft + 120, cy = mapTop + 120;
    const double start = std::atan2(py - cy, px - cx);
    double radius = std::hypot(px - cx, py - cy);
    int found = 0;
    for (int k = 0; k < 64; ++k) {
        const double a = start + k * 3.14159265358979 / 32;
        for (const double dr : {0.0, -1.0, 1.0, -2.0, 2.0}) {
            const int x = cx + int(std::lround((radius + dr) * std::cos(a)));
            const int y = cy + int(std::lround((radius + dr) * std::sin(a)));
            if (orbitNear(image, x, y, empty)) {
                radius += dr;
                ++found;
                break;
            }
        }
    }
    return found;
}

TEST(SystemWindowProgram, TheMapCompassMinimizeAndEscapeWork)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    // A seeded galaxy: the same home system in every run. A drawn one may have a star whose glow covers most of the
    // innermost loop.
    qvtest::ModGameProgram game(
        x.display(), folder.program(), "escapetest",
        {{"Game Data/gui/gui.as", "void onTriggerEscapeMenu() { print(\"System window test: escape menu\"); }\n"}},
        {{"QUORVANE_TEST_GAME_SECONDS", "150"}, {"QUORVANE_TEST_SEED", "5150"}});
    qvtest::RunningProgram& program = game.program();
    ASSERT_TRUE(program.started()) << program.problem();
    const std::string& log = game.log();
    auto logged = [&](const std::string& text, std::chrono::seconds limit) { return game.logged(text, limit); };
    ASSERT_TRUE(logged("System window: planet at ", 150s)) << log << program.output();
    std::vector<std::pair<int, int>> planets;
    const std::regex place("System window: planet at (-?[0-9]+),(-?[0-9]+)");
    for (std::sregex_iterator it(log.begin(), log.end(), place), end; it != end; ++it)
        planets.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    ASSERT_FALSE(planets.empty());
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    std::string why;

    // The compass and the planets: each planet's place differs from the map's empty corner around it.
    qvtest::XwdImage shown;
    const bool drawn = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        shown = qvtest::captureScreen(x.display(), game.homePath().string(), why);
        return compassPixels(shown, north) > 20 && compassPixels(shown, south) > 20;
    }, 60s);
    ASSERT_TRUE(drawn) << "the compass shows its two needles " << why;
    const qvtest::Rgb empty = shown.at(mapLeft + 1, mapTop + 1);
    int loops = 0, onLoops = 0;
    for (const auto& [px, py] : planets) {
        if (px < mapLeft + 4 || px > mapLeft + 236 || py < mapTop + 4 || py > mapTop + 236)
            continue;
        int marked = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const qvtest::Rgb p = shown.at(px + dx, py + dy);
                marked += p.r != empty.r || p.g != empty.g || p.b != empty.b;
            }
        EXPECT_GT(marked, 12) << "a planet is drawn at " << px << "," << py;
        if (std::hypot(px - mapLeft - 120, py - mapTop - 120) < 100) { // the whole loop inside the map (an orbit
            // is at most 15% longer than wide)
            // Planet names and crossing loops hide parts of a loop: each shows on a quarter of its points at least,
            // all of them together on half.
            const int found = pointsOnLoop(shown, px, py, empty);
            ++loops;
            onLoops += found;
            EXPECT_GE(found, 16) << "the orbit through " << px << "," << py;
        }
    }
    EXPECT_GT(loops, 0) << "no orbit lies wholly inside the map";
    EXPECT_GE(onLoops * 2, loops * 64) << onLoops << " orbit points on " << loops << " loops";

    // Minimize: the compass leaves its place; restore: it comes back.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(minimizeX),
                                      std::to_string(minimizeY)}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    qvtest::XwdImage now;
    EXPECT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        now = qvtest::captureScreen(x.display(), game.homePath().string(), why);
        return compassPixels(now, north) == 0;
    }, 30s)) << "minimized " << why;
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(restoreX),
                                      std::to_string(restoreY)}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    EXPECT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        now = qvtest::captureScreen(x.display(), game.homePath().string(), why);
        return compassPixels(now, north) > 20;
    }, 30s)) << "restored " << why;

    // Escape hides the window (the game binds the key once it runs: pressed until it does), then opens the menu.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "640", "700"}, x.display()));
    EXPECT_TRUE(qvtest::waitUntil([&] {
        qvtest::runXdotool({"key", "Escape"}, x.display());
        std::this_thread::sleep_for(500ms);
        now = qvtest::captureScreen(x.display(), game.homePath().string(), why);
        return compassPixels(now, north) == 0;
    }, 60s)) << "Escape hides the window " << why;
    EXPECT_EQ(log.find("System window test: escape menu"), std::string::npos) << "the first Escape only hides";
    EXPECT_TRUE(qvtest::waitUntil([&] {
        qvtest::runXdotool({"key", "Escape"}, x.display());
        std::this_thread::sleep_for(500ms);
        return game.readLog().find("System window test: escape menu") != std::string::npos;
    }, 60s)) << log;

    const qvtest::ProgramEnd end = program.wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    EXPECT_EQ(game.readLog().find("Script Exception"), std::string::npos) << log;
}

}
