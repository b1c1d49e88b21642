// End to end: game sessions of the real program under a private X server, started from the command line with a
// tiny map from a mod in the per-user folder, ended by the frame-count hook.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "tests/app/test_maps_mod.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

class Session : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }

    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        qvtest::installTestMapsMod(root());
    }

    // Runs the program with the test maps to its end and returns its log; the test fails unless it exits normally. A
    // map script runs at most `scriptSeconds` when given.
    std::string run(std::vector<std::string> arguments, const std::string& frames, const char* scriptSeconds = "")
    {
        arguments.insert(arguments.end(), {"+mod", "testmaps", "-verbose"});
        auto environment = qvtest::homeEnvironment(home.path(), x.display(), frames);
        environment["QUORVANE_TEST_SCRIPT_SECONDS"] = scriptSeconds;
        qvtest::runToExit(arguments, environment);
        return qvtest::readFileBytes(root() / "log.txt");
    }

    void writeMap(const char* name, const std::string& text)
    {
        qvtest::writeFileBytes(root() / "Mods/testmaps/Maps" / name, text);
    }

    qvtest::TempHome home;
    qvtest::XServer x;
};

struct LoadingMode {
    const char* option; // empty: the defaults
    bool threadedLoad;      // the scripts and data load on a thread of their own
    bool processingThreads; // false: the galaxy's own tick ticks the systems
};

class SessionModes : public Session, public testing::WithParamInterface<LoadingMode> {};

// The stages in their order, the map made, frames drawn until the hook closes the window, a clean teardown.
TEST_P(SessionModes, ANewGameLoadsRunsAndEndsCleanly)
{
    std::vector<std::string> arguments{"-quickstart", "+map", "tiny"};
    if (*GetParam().option)
        arguments.push_back(GetParam().option);
    const std::string log = run(arguments, "30");
    size_t at = 0;
    for (const char* line : {"Seed: ", "Mod Directory '", "Hooking script functions...\n",
             "Loading resources... Finished(", "Preparing Galaxy...\n", "tiny map made\n", "galaxy processing threads\n",
             "Initialize GUI...\n", "Game loop start ", "Game ending. Total game time (not session): "}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Seed: 0\n"), std::string::npos) << "the seed the galaxy was really made from";
    EXPECT_EQ(log.find("Loading using multiple threads\n") != std::string::npos, GetParam().threadedLoad);
    EXPECT_EQ(log.find("Initializing 0 galaxy processing threads") == std::string::npos, GetParam().processingThreads);
    EXPECT_EQ(log.find("have not been deleted"), std::string::npos) << log;
    EXPECT_EQ(log.find("Map Error"), std::string::npos) << log;
    // The game's own effects and effectors load, every line of them understood.
    EXPECT_NE(log.find("Loading effects: "), std::string::npos) << log;
    EXPECT_NE(log.find("Loading Effectors: "), std::string::npos) << log;
    for (const char* problem : {" error E", " warning E", "Effect Definition Error"})
        EXPECT_EQ(log.find(problem), std::string::npos) << log;
    EXPECT_NE(log.find("Running time: "), std::string::npos) << log;
}

std::string modeName(const testing::TestParamInfo<LoadingMode>& info)
{
    return *info.param.option ? std::string(info.param.option + 1) : std::string("defaults");
}

INSTANTIATE_TEST_SUITE_P(LoadingModes, SessionModes,
    testing::Values(LoadingMode{"", true, true},
        LoadingMode{"-singlethreaded", true, false},
        LoadingMode{"-nothreadedload", false, true}),
    modeName);

// A quick start with the game's own map: its galaxy of SYSTEM_COUNT systems (150 by default), the player's empire
// and three computer empires each on a homeworld, and no script or data error on the way.
TEST_F(Session, AQuickStartPlaysTheDefaultMapWithFourEmpiresOnTheirHomeworlds)
{
    const std::string log = run({"-quickstart"}, "20");
    EXPECT_NE(log.find("Placing homeworlds in a galaxy of 150 systems\n"), std::string::npos) << log;
    std::set<std::string> homeworlds;
    for (size_t at = log.find("Homeworld of "); at != std::string::npos; at = log.find("Homeworld of ", at + 1)) {
        const size_t colon = log.find(": ", at), end = log.find('\n', at);
        ASSERT_NE(colon, std::string::npos);
        homeworlds.insert(log.substr(colon + 2, end - colon - 2));
    }
    EXPECT_EQ(homeworlds.size(), 4u) << log;
    for (const char* problem : {"Error", "error", "Failed"})
        EXPECT_EQ(log.find(problem), std::string::npos) << log;
    EXPECT_NE(log.find("Game loop start "), std::string::npos) << log;
}

// A save whose settings section is damaged is reported and ends the session; the program goes on to the menu.
TEST_F(Session, ADamagedSaveEndsTheSessionWithAMessageNotACrash)
{
    std::string bytes = "$qvs";
    const auto put32 = [&bytes](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    put32(52);
    bytes.append(4, '\0'); // two empty description strings
    put32(0);              // no game settings
    put32(0x12345678);     // and a broken end marker
    const fs::path saves = root() / "Mods/testmaps/Saves"; // the active mod keeps its own saves
    fs::create_directories(saves);
    qvtest::writeFileBytes(saves / "broken.qvs", bytes);
    const std::string log = run({"+load_game", "broken.qvs"}, "5");
    EXPECT_NE(log.find("Error loading save file: Error in game settings\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Game loop start"), std::string::npos) << log;
}

// Map scripts a careless or hostile writer made: each one is stopped or refused with the reason, the session goes on
// with its one-system galaxy, and the program ends normally.
// A map that fails makes no game: the reason, then the line that says no game starts, and the program goes on to
// its menu and ends without ever running a game loop over an empty galaxy.
TEST_F(Session, HostileMapsEndWithTheReasonAndNoGameStarts)
{
    writeMap("loop.as", "void makeMap(Galaxy@ g) { while (true) {} }\n");
    writeMap("deep.as", "int down(int n) { return down(n + 1) + 1; }\nvoid makeMap(Galaxy@ g) { down(0); }\n");
    writeMap("objects.as", "class Thing { int v; }\nvoid makeMap(Galaxy@ g) {\n  array<Thing@> all(1100000);\n"
                           "  for (uint i = 0; i < all.length(); ++i) @all[i] = Thing();\n}\n");
    // Each link holds the next: the collector frees such a chain in time quadratic in its length, and this one
    // (garbage once makeMap returns) would hold the session's collection at its end for hours.
    writeMap("chain.as", "class Link { Link@ next; }\nvoid makeMap(Galaxy@ g) {\n  Link@ head;\n"
                         "  for (uint i = 0; i < 300000; ++i) { Link l; @l.next = head; @head = l; }\n}\n");
    writeMap("empty.as", "");
    const fs::path outside = home.path() / "elsewhere/outside.as";
    qvtest::writeFileBytes(outside, "void makeMap(Galaxy@ g) { print(\"outside map made\"); }\n");
    const std::string outsideName =
        fs::relative(outside.parent_path(), fs::path(qvtest::programPath()).parent_path()).string() + "/outside";
    struct Case {
        std::string map;
        const char* reported;
        const char* scriptSeconds = ""; // only the endless loop needs its wait cut; the others end by themselves
    };
    const Case cases[] = {
        {"loop", "Map Error: The map script was stopped: it ran for more than 2 seconds\n", "2"},
        {"deep", "Script Exception: Stack overflow\n"},
        {"objects", "Map Error: The map script was stopped: it made more than 500000 objects of type 'Thing'\n"},
        {"chain", "Map Error: The map script was stopped: it gave the garbage collector more than 10000 objects\n"},
        {"empty", "\n The file is empty\n"},
        {outsideName, "\" lies outside the data folders\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const std::string log = run({"-quickstart", "+map", c.map}, "5", c.scriptSeconds);
        EXPECT_NE(log.find(c.reported), std::string::npos) << log.substr(0, 4000);
        EXPECT_EQ(log.find("outside map made"), std::string::npos);
        EXPECT_NE(log.find("the game does not start\n"), std::string::npos) << log.substr(0, 4000);
        EXPECT_EQ(log.find("Game loop start "), std::string::npos) << "no game without the map";
    }
}

// A thousand systems made at one point used to hold "Preparing Galaxy" for minutes; an absurd sleep level held every
// idle pass for minutes. Both sessions now run their frames and end (the waits have their deadline in run()).
TEST_F(Session, CrowdedMapsAndAnAbsurdSleepLevelStillRunTheirFrames)
{
    writeMap("crowd.as", "void makeMap(Galaxy@ g) {\n  for (int i = 0; i < 1000; ++i) {\n"
                         "    System_Desc d; d.StartRadius = 200.f; makeSystem(g, d);\n  }\n  print(\"crowd made\");\n}\n");
    std::string log = run({"-quickstart", "+map", "crowd"}, "5");
    EXPECT_NE(log.find("crowd made\n"), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Preparing Galaxy... Finished("), std::string::npos) << log.substr(0, 4000);

    qvtest::writeFileBytes(root() / "config.cfg", "[General]\r\nfSleepLevel = 100000\r\n");
    log = run({"-quickstart", "+map", "tiny"}, "10");
    EXPECT_NE(log.find("Game loop start "), std::string::npos) << log;
}

// A named pipe under a save's name would block the load for ever: it is refused like any file that is no save.
TEST_F(Session, APipeInPlaceOfASaveIsRefused)
{
    const fs::path saves = root() / "Mods/testmaps/Saves";
    fs::create_directories(saves);
    ASSERT_EQ(mkfifo((saves / "pipe.qvs").c_str(), 0600), 0);
    const std::string log = run({"+load_game", "pipe.qvs"}, "5");
    EXPECT_NE(log.find("Error loading save file: Error opening file\n"), std::string::npos) << log;
}

}
