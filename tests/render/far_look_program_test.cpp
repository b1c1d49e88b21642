// End to end: a quick start on the default map under a private X server. Zoomed far out, the homeworld and its ships
// are drawn as distant icons in their empire's colour where they are; the log of the whole game names no loader error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The colours empires draw from: every line of the colour file after the first.
std::vector<qvtest::Rgb> empireColours()
{
    std::vector<qvtest::Rgb> colours;
    std::ifstream file("Game Data/EmpireColors.txt");
    bool first = true;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("//", 0) == 0 || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream bytes(line);
        unsigned a = 0, r = 0, g = 0, b = 0;
        if (!(bytes >> std::hex >> a >> r >> g >> b))
            continue;
        if (!first)
            colours.push_back({int(r), int(g), int(b)});
        first = false;
    }
    return colours;
}

// A pixel of an icon tinted by `c` and drawn at some alpha over black space.
bool tintedBy(const qvtest::Rgb& p, const qvtest::Rgb& c)
{
    const int brightest = std::max({c.r, c.g, c.b});
    const int shown = std::max({p.r, p.g, p.b});
    if (brightest == 0 || shown * 2 < brightest)
        return false; // too faint to tell from a gas cloud's glow
    const double k = double(shown) / brightest;
    return std::abs(p.r - k * c.r) <= 10 && std::abs(p.g - k * c.g) <= 10 && std::abs(p.b - k * c.b) <= 10;
}

// Per empire colour, the pixels within `reach` of the centre that its icons tint.
std::vector<int> tintedPixels(const qvtest::XwdImage& image, const std::vector<qvtest::Rgb>& colours, int reach)
{
    std::vector<int> counts(colours.size());
    const int cx = image.width() / 2, cy = image.height() / 2;
    for (int y = std::max(0, cy - reach); y < std::min(image.height(), cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x < std::min(image.width(), cx + reach); ++x)
            for (size_t i = 0; i < colours.size(); ++i)
                counts[i] += tintedBy(image.at(x, y), colours[i]);
    return counts;
}

TEST(FarLookProgram, FarAwayTheHomeSystemShowsIconsInItsEmpiresColour)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "120";
    environment["QUORVANE_TEST_SEED"] = "5150";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment, folder.program());
    ASSERT_TRUE(program.started()) << program.problem();

    std::string log;
    const bool running = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        log = qvtest::readFileBytes(root / "log.txt");
        return log.find("Message log: showing ") != std::string::npos;
    }, 120s);
    ASSERT_TRUE(running) << log << program.output();
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    std::string why;
    const qvtest::XwdImage near = qvtest::captureScreen(x.display(), home.path().string(), why);
    ASSERT_GT(near.width(), 0) << why;

    // Sixteen steps out, toward the centre where the homeworld is: beyond drawing distance for its mesh, its icon
    // and its ships' take their place.
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(near.width() / 2),
                                      std::to_string(near.height() / 2)}, x.display()));
    for (int step = 0; step < 16; ++step)
        ASSERT_TRUE(qvtest::runXdotool({"click", "5"}, x.display()));
    const std::vector<qvtest::Rgb> colours = empireColours();
    ASSERT_GE(colours.size(), 4u);
    qvtest::XwdImage far;
    std::vector<int> tinted;
    const bool iconsShown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        far = qvtest::captureScreen(x.display(), home.path().string(), why);
        if (far.width() == 0)
            return false;
        tinted = tintedPixels(far, colours, 40);
        return *std::max_element(tinted.begin(), tinted.end()) >= 40;
    }, 60s);
    EXPECT_TRUE(iconsShown) << "no icon in an empire's colour around the homeworld: " << testing::PrintToString(tinted)
                            << " " << why;
    const std::vector<int> before = tintedPixels(near, colours, 40);
    const size_t own = size_t(std::max_element(tinted.begin(), tinted.end()) - tinted.begin());
    EXPECT_LT(before[own] * 2, tinted[own]) << "up close the mesh, not its icon, fills the centre";

    const qvtest::ProgramEnd end = program.wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
    log = qvtest::readFileBytes(root / "log.txt");
    for (const char* problem : {" error ", "not loaded", "Could not open"})
        EXPECT_EQ(log.find(problem), std::string::npos) << problem << " in:\n" << log;
}

} // namespace
