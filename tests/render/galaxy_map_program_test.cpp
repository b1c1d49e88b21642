// End to end under a private X server, by synthetic input: the galaxy as a map to plan on. A quick start on the
// default map; the ships around the homeworld boxed and sent off by a right click show green lines to where they go;
// zoomed out to the galaxy, the home system's name shows in the player's colour where the interface says it stands,
// and the selected ships, drawn as icons there, show rings that go when nothing is selected. With QV_TEST_SHOTS set
// to a folder the screens are kept there as PPM images for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/empire_colours.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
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

// The move lines' green, whatever its strength: far above red and blue (no empire's colour is that pure).
bool lineGreen(const qvtest::Rgb& p) { return p.g >= 100 && p.r * 3 < p.g && p.b * 3 < p.g; }

template <class Test>
int countPixels(const qvtest::XwdImage& image, int left, int top, int right, int bottom, Test&& test)
{
    int n = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
            n += test(image.at(x, y));
    return n;
}

// The newest shown place of a system name in the log, with the name.
std::optional<std::pair<std::string, qvtest::UiRect>> shownName(const std::string& log)
{
    static const std::regex mark("UI rect \"galaxy\\.name:([^\"]+)\": ");
    std::optional<std::pair<std::string, qvtest::UiRect>> found;
    for (std::sregex_iterator it(log.begin(), log.end(), mark), end; it != end; ++it)
        if (std::optional<qvtest::UiRect> rect = qvtest::shownUiRect(log, "galaxy.name:" + (*it)[1].str()))
            found = std::make_pair((*it)[1].str(), *rect);
    return found;
}

// Keeps the screen as a PPM image in the folder QV_TEST_SHOTS names, if it names one.
void keepShot(const qvtest::XwdImage& image, const std::string& name)
{
    const char* folder = std::getenv("QV_TEST_SHOTS");
    if (!folder || !*folder || image.empty())
        return;
    std::string bytes = "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const qvtest::Rgb p = image.at(x, y);
            bytes += char(p.r), bytes += char(p.g), bytes += char(p.b);
        }
    qvtest::writeFileBytes(fs::path(folder) / (name + ".ppm"), bytes);
}

class GalaxyMapProgram : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    const std::string& readLog() { return text = qvtest::readFileBytes(root() / "log.txt"); }
    bool logged(const std::string& wanted)
    {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            return readLog().find(wanted) != std::string::npos;
        }, 30s);
    }

    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        ASSERT_TRUE(folder.problem().empty()) << folder.problem();
        // A dragged box takes every own ship, not only the warships.
        qvtest::writeFileBytes(root() / "config.cfg", "[General]\nbMilitaryDragSelect = false\n");
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_SEED"] = "5150";
        environment["QUORVANE_TEST_UI_RECTS"] = "1";
        program = std::make_unique<qvtest::RunningProgram>(
            std::vector<std::string>{"-quickstart", "-verbose"}, environment, folder.program());
        ASSERT_TRUE(program->started()) << program->problem();
        ASSERT_TRUE(qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            readLog();
            return text.find("Game loop start ") != std::string::npos &&
                   text.find("Message log: showing ") != std::string::npos &&
                   qvtest::shownUiRect(text, "top_bar.pause");
        }, 120s)) << text << program->output();
        ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
        // The view comes to rest on the homeworld: drawn at the screen's centre.
        ASSERT_TRUE(screenUntil(screen, [&](const qvtest::XwdImage& s) {
            return countPixels(s, s.width() / 2 - 6, s.height() / 2 - 6, s.width() / 2 + 6, s.height() / 2 + 6,
                               [](const qvtest::Rgb& p) { return p.r + p.g + p.b > 90; }) > 40;
        })) << "the homeworld at the view's centre " << why;
    }

    template <class Wanted>
    bool screenUntil(qvtest::XwdImage& image, Wanted wanted)
    {
        return qvtest::screenUntil(x.display(), home.path().string(), image, wanted, 300ms, 60s, why);
    }
    bool moveMouse(int px, int py)
    {
        return qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(px), std::to_string(py)},
                                    x.display());
    }
    // Turns the wheel over the screen's centre (button 4 zooms in, 5 out).
    bool wheel(int button, int steps)
    {
        return moveMouse(screen.width() / 2, screen.height() / 2) &&
               qvtest::runXdotool({"click", "--repeat", std::to_string(steps), "--delay", "50",
                                   std::to_string(button)}, x.display());
    }
    // The screen once two screens in a row, a second apart, differ in fewer than 1 in 500 pixels: the camera has
    // come to rest after a zoom.
    bool settled(qvtest::XwdImage& image)
    {
        qvtest::XwdImage last;
        return screenUntil(image, [&](const qvtest::XwdImage& s) {
            std::this_thread::sleep_for(700ms);
            int changed = 0;
            if (last.width() == s.width() && last.height() == s.height())
                for (int y = 0; y < s.height(); y += 2)
                    for (int px = 0; px < s.width(); px += 2) {
                        const qvtest::Rgb a = s.at(px, y), b = last.at(px, y);
                        changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
                    }
            const bool still = last.width() > 0 && changed * 4 * 500 < s.width() * s.height();
            last = s;
            return still;
        });
    }
    // Boxes the middle of the screen until the selection panel tells of a selection.
    bool boxSelect()
    {
        const size_t before = readLog().size();
        return qvtest::waitUntil([&] {
            if (!moveMouse(60, 240) || !qvtest::runXdotool({"mousedown", "1"}, x.display()))
                return false;
            moveMouse(600, 500);
            moveMouse(screen.width() - 60, screen.height() - 184);
            std::this_thread::sleep_for(500ms);
            qvtest::runXdotool({"mouseup", "1"}, x.display());
            std::this_thread::sleep_for(700ms);
            return readLog().find("Selection panel: ", before) != std::string::npos;
        }, 60s);
    }

    qvtest::XServer x;
    qvtest::ProgramFolder folder;
    qvtest::TempHome home;
    std::unique_ptr<qvtest::RunningProgram> program;
    qvtest::XwdImage screen;
    std::string text, why;
};

TEST_F(GalaxyMapProgram, MoveLinesNamesAndRingsShowFromNearToTheWholeGalaxy)
{
    const std::vector<qvtest::Rgb> colours = qvtest::empireColours();
    ASSERT_GE(colours.size(), 4u);
    const int w = screen.width(), h = screen.height();
    const auto greenOf = [&](const qvtest::XwdImage& s) { return countPixels(s, 0, 40, w, h, lineGreen); };

    // The ships about the homeworld boxed from a wider view, where the home system and its neighbours are named.
    ASSERT_TRUE(wheel(5, 8));
    qvtest::XwdImage shot;
    ASSERT_TRUE(settled(shot)) << why;
    ASSERT_TRUE(boxSelect()) << "the box selects the ships\n" << text;
    ASSERT_TRUE(settled(shot)) << why;
    keepShot(shot, "galaxy_names_near");

    // Out among the neighbouring systems the home system is named in the player's colour where the interface says
    // its name stands.
    ASSERT_TRUE(wheel(5, 8));
    // The cursor is taken off the home system: its tooltip would stand over the name, and a panel's shade can pass
    // for a dim empire colour.
    ASSERT_TRUE(moveMouse(20, h / 2 + 150));
    ASSERT_TRUE(settled(shot)) << why;
    std::optional<std::pair<std::string, qvtest::UiRect>> name;
    std::vector<int> inked(colours.size());
    const bool named = screenUntil(shot, [&](const qvtest::XwdImage& s) {
        name = shownName(readLog());
        if (!name)
            return false;
        const qvtest::UiRect r = name->second;
        for (size_t i = 0; i < colours.size(); ++i)
            inked[i] = countPixels(s, r.x, r.y, r.x + r.w, r.y + r.h,
                                   [&](const qvtest::Rgb& p) { return qvtest::tintedBy(p, colours[i], 12); });
        return *std::max_element(inked.begin(), inked.end()) >= 8;
    });
    ASSERT_TRUE(named) << "no system name in an empire's colour where the interface places it: "
                       << testing::PrintToString(inked) << " " << why << "\n" << text;
    const qvtest::Rgb player = colours[size_t(std::max_element(inked.begin(), inked.end()) - inked.begin())];
    keepShot(shot, "galaxy_names_middle");

    // The ships sent far off by a right click into empty space: lines from them toward it while they fly.
    const int greenBefore = greenOf(shot);
    ASSERT_TRUE(moveMouse(150, 150));
    ASSERT_TRUE(qvtest::runXdotool({"click", "3"}, x.display()));
    qvtest::XwdImage ordered;
    EXPECT_TRUE(screenUntil(ordered, [&](const qvtest::XwdImage& s) { return greenOf(s) > greenBefore + 150; }))
        << "no move line: " << greenOf(ordered) << " green pixels, " << greenBefore << " before the order";

    // Out in empty space, the selected ships (icons at this distance) show rings in the player's colour. The home
    // system, whose planets are in that colour too, is left out of the count. Paused once they show, so that the
    // ships stay there; the rings go when nothing is selected ("v"): the ring is what is in the player's colour
    // selected and not once nothing is (a selected icon itself is drawn paler, an unselected one in the colour).
    const int homeX = name->second.centreX(), homeY = name->second.y - 20;
    const auto countAway = [&](auto&& test) {
        int n = 0;
        for (int y = 40; y < h - 200; ++y)
            for (int px = 0; px < w; ++px)
                n += (px - homeX) * (px - homeX) + (y - homeY) * (y - homeY) > 70 * 70 && test(px, y);
        return n;
    };
    const auto playerPixels = [&](const qvtest::XwdImage& s) {
        return countAway([&](int px, int y) { return qvtest::tintedBy(s.at(px, y), player, 12); });
    };
    const int atHome = playerPixels(ordered);
    EXPECT_TRUE(screenUntil(shot, [&](const qvtest::XwdImage& s) { return playerPixels(s) > atHome + 40; }))
        << "the ships fly out with their rings: " << playerPixels(shot) << " pixels, " << atHome << " at home";
    const std::optional<qvtest::UiRect> pause = qvtest::shownUiRect(readLog(), "top_bar.pause");
    ASSERT_TRUE(pause);
    ASSERT_TRUE(moveMouse(pause->centreX(), pause->centreY()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    ASSERT_TRUE(logged("Top bar: speed Paused"));
    ASSERT_TRUE(settled(shot)) << why;
    keepShot(shot, "move_order_lines");
    const int selected = playerPixels(shot);
    ASSERT_TRUE(qvtest::runXdotool({"key", "v"}, x.display()));
    qvtest::XwdImage plain;
    EXPECT_TRUE(screenUntil(plain, [&](const qvtest::XwdImage& s) { return greenOf(s) <= greenBefore + 20; }))
        << "the move lines go with the selection";
    const int ringPixels = countAway([&](int px, int y) {
        // A nebula can share the player's hue: a ring pixel is one in the colour that changed when the selection
        // went, not merely one that is out of the colour afterwards.
        const qvtest::Rgb a = shot.at(px, y), b = plain.at(px, y);
        const int changed = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        return qvtest::tintedBy(a, player, 12) && changed > 60;
    });
    EXPECT_GE(ringPixels, 25) << "no ring about the selected icons: " << ringPixels << " ring pixels; " << selected
                              << " in the colour, " << playerPixels(plain) << " with nothing selected; colour " << player.r << ","
                              << player.g << "," << player.b;

    // Out to the whole galaxy: names where they fit.
    ASSERT_TRUE(wheel(5, 8));
    ASSERT_TRUE(settled(shot)) << why;
    keepShot(shot, "galaxy_names_far");
    EXPECT_EQ(readLog().find("Script Exception"), std::string::npos) << text;
}

} // namespace
