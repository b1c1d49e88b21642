// End to end: a quick start whose GUI module has no right-click hook, with the action list's test hook on. The
// module selects a home warship and centres the camera on another of our ships; a right click there opens the list
// at the cursor (seen in a screenshot), "Guard" is chosen with a click, and the warship's guard order is read back
// from the save the game writes at its end, loaded by a second run.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/xdotool.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Picks a warship and a second ship of ours in one system, selects the warship and follows the other; then
// reports when the warship guards. It looks again every tick until it finds such a system; after ten seconds
// without one it logs, once, where our ships are, so that a failed wait shows why.
const char* const pickingModule = R"as(
float shown = 0;
bool picked = false;
bool described = false;
bool told = false;
Object@ warship = null;
bool isWarship(Object@ o) {
    HulledObj@ ship = o.toHulledObj();
    if (ship is null || ship.getHull() is null) return false;
    int role = ship.getHull().roleCode;
    return role == 5 || role == 6;
}
void pick() {
    Empire@ player = getActiveEmpire();
    SysObjList objects;
    for (uint s = 0; s < getSystemCount() && !picked; ++s) {
        objects.prepare(getSystem(s));
        Object@ fighter = null;
        Object@ other = null;
        for (uint i = 0; i < objects.childCount; ++i) {
            Object@ o = objects.getChild(i);
            if (o is null || o.getOwner() !is player || o.toHulledObj() is null) continue;
            if (fighter is null && isWarship(o)) @fighter = o;
            else if (other is null) @other = o;
        }
        if (fighter !is null && other !is null) {
            picked = true;
            @warship = fighter;
            selectObject(fighter);
            setCameraFocus(other);
            print("GUI test: picked " + fighter.uid + " and " + other.uid);
        }
    }
    objects.prepare(null);
}
void describe() {
    Empire@ player = getActiveEmpire();
    SysObjList objects;
    string line = "GUI test: no pick yet; our ships (warships, others) by system:";
    for (uint s = 0; s < getSystemCount(); ++s) {
        objects.prepare(getSystem(s));
        int warships = 0, others = 0;
        for (uint i = 0; i < objects.childCount; ++i) {
            Object@ o = objects.getChild(i);
            if (o is null || o.getOwner() !is player || o.toHulledObj() is null) continue;
            if (isWarship(o)) ++warships; else ++others;
        }
        if (warships + others > 0) line += " " + s + " (" + warships + ", " + others + ")";
    }
    objects.prepare(null);
    print(line);
}
void tick(float seconds) {
    shown += seconds;
    if (!picked && shown > 3) pick();
    if (!picked && !described && shown > 10) { described = true; describe(); }
    if (warship is null || told) return;
    OrderList list;
    if (list.prepare(warship) && list.hasOrder(OrdT_Guard)) { told = true; print("GUI test: the warship guards"); }
}
)as";

// Reports the guard order of the object named in its first line once the saved game runs.
std::string readingModule(const std::string& uid)
{
    return "bool told = false;\n"
           "void tick(float seconds) {\n"
           "    if (told) return;\n"
           "    told = true;\n"
           "    OrderList list;\n"
           "    bool guards = list.prepare(getObjectByID(" + uid + ")) && list.hasOrder(OrdT_Guard);\n"
           "    print(\"GUI test: loaded warship guards \" + (guards ? \"yes\" : \"no\"));\n"
           "}\n";
}

// The share of the most frequent colour in the rectangle, and that colour.
double dominantShare(const qvtest::XwdImage& image, int left, int top, int right, int bottom, uint32_t& colour)
{
    std::map<uint32_t, int> counts;
    int total = 0;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = left; x < right && x < image.width(); ++x) {
            const qvtest::Rgb c = image.at(x, y);
            ++counts[(uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b];
            ++total;
        }
    int best = 0;
    for (const auto& [value, count] : counts)
        if (count > best) {
            best = count;
            colour = value;
        }
    return total ? double(best) / total : 0;
}

class ActionListProgram : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    bool logged(const std::string& text, std::chrono::seconds limit)
    {
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            log = qvtest::readFileBytes(root() / "log.txt");
            return log.find(text) != std::string::npos;
        }, limit);
    }
    void writeModule(const std::string& text)
    {
        qvtest::writeFileBytes(root() / "Mods/actiontest/modinfo.txt", "Name: Action test\n");
        qvtest::writeFileBytes(root() / "Mods/actiontest/Game Data/gui/gui.as", text);
    }

    qvtest::XServer x;
    qvtest::TempHome home;
    std::string log;
};

TEST_F(ActionListProgram, ARightClickOpensTheListAndGuardOrdersTheWarship)
{
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    writeModule(pickingModule);
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_ACTION_LIST"] = "1";
    environment["QUORVANE_TEST_GAME_SECONDS"] = "60";
    environment["QUORVANE_TEST_SAVE_AT_END"] = "guarding";
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "SYSTEM_COUNT=20,AI_COUNT=1";
    // One galaxy on every run: the player's home system holds its frigate and three other ships from the start.
    environment["QUORVANE_TEST_SEED"] = "4242";
    std::string warshipUid;
    {
        qvtest::RunningProgram program({"-quickstart", "+mod", "actiontest", "-verbose"}, environment,
                                       folder.program());
        ASSERT_TRUE(program.started()) << program.problem();
        ASSERT_TRUE(logged("GUI test: picked ", 150s)) << log << program.output();
        EXPECT_NE(log.find("Seed: 4242\n"), std::string::npos) << "the galaxy was not made from the test's seed";
        std::smatch found;
        ASSERT_TRUE(std::regex_search(log, found, std::regex("GUI test: picked (\\d+) and")));
        warshipUid = found[1];
        ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
        ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", "640", "512"}, x.display()));
        std::this_thread::sleep_for(2s); // the camera settles on the followed ship
        std::string why;
        const qvtest::XwdImage before = qvtest::captureScreen(x.display(), home.path().string(), why);
        ASSERT_TRUE(qvtest::runXdotool({"click", "3"}, x.display()));
        ASSERT_TRUE(logged("Action list laid out", 30s)) << log;

        std::smatch menu;
        ASSERT_TRUE(std::regex_search(log, menu, std::regex("Action list opened at (-?\\d+),(-?\\d+)-(-?\\d+),(-?\\d+)")));
        const int left = std::stoi(menu[1]), top = std::stoi(menu[2]), right = std::stoi(menu[3]),
                  bottom = std::stoi(menu[4]);
        EXPECT_NEAR(left, 640, 1) << "the list opens at the cursor";
        EXPECT_NEAR(top, 512, 1);
        std::smatch height;
        ASSERT_TRUE(std::regex_search(log, height, std::regex("Action list laid out (\\d+) high")));
        EXPECT_EQ(std::stoi(height[1]), bottom - top) << "the logged item places follow the engine's layout";
        std::smatch guard;
        ASSERT_TRUE(std::regex_search(log, guard, std::regex("Action list item Guard at (\\d+),(\\d+)"))) << log;

        // The pane covers the scene: its colour, not the scene's, fills the list's rectangle.
        qvtest::XwdImage shown;
        uint32_t sceneColour = 0, paneColour = 0;
        dominantShare(before, left, top, right, bottom, sceneColour);
        const bool paneShown = qvtest::waitUntil([&] {
            shown = qvtest::captureScreen(x.display(), home.path().string(), why);
            return dominantShare(shown, left + 2, top + 2, right - 2, bottom - 2, paneColour) > 0.4 &&
                   paneColour != sceneColour;
        }, 30s);
        EXPECT_TRUE(paneShown) << why;

        ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", guard[1], guard[2]}, x.display()));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
        EXPECT_TRUE(logged("GUI test: the warship guards", 30s)) << log;
        const qvtest::ProgramEnd end = program.wait(240s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
        log = qvtest::readFileBytes(root() / "log.txt");
        EXPECT_EQ(log.find("Script Exception"), std::string::npos) << log;
    }
    ASSERT_NE(log.find("Game summary: saved as guarding"), std::string::npos) << log;

    writeModule(readingModule(warshipUid));
    environment.erase("QUORVANE_TEST_SAVE_AT_END");
    environment.erase("QUORVANE_TEST_ACTION_LIST");
    environment["QUORVANE_TEST_GAME_SECONDS"] = "5";
    qvtest::RunningProgram reading({"+load_game", "guarding", "+mod", "actiontest", "-verbose"}, environment,
                                   folder.program());
    ASSERT_TRUE(reading.started()) << reading.problem();
    EXPECT_TRUE(logged("GUI test: loaded warship guards yes", 150s)) << log << reading.output();
    const qvtest::ProgramEnd end = reading.wait(240s);
    EXPECT_TRUE(end.ended) << reading.output();
}

} // namespace
