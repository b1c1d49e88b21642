// End to end: game sessions of the real program under a private X server, started from the command line with a
// tiny map from a mod in the per-user folder, ended by the frame-count hook.
#include <gtest/gtest.h>

#include <filesystem>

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
        const fs::path mod = root() / "Mods/testmaps";
        fs::create_directories(mod / "Maps");
        qvtest::writeFileBytes(mod / "modinfo.txt", "Name: Test maps\n");
        fs::copy_file(fs::path(QV_TEST_MAPS_DIR) / "tiny.as", mod / "Maps/tiny.as");
    }

    // Runs the program with the test maps to its end and returns its log; the test fails unless it exits normally.
    std::string run(std::vector<std::string> arguments, const std::string& frames)
    {
        arguments.insert(arguments.end(), {"+mod", "testmaps", "-verbose"});
        qvtest::runToExit(arguments, qvtest::homeEnvironment(home.path(), x.display(), frames));
        return qvtest::readFileBytes(root() / "log.txt");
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
    for (const char* line : {"Seed: 0\n", "Mod Directory '", "Hooking script functions...\n",
             "Loading resources... Finished(", "Preparing Galaxy...\n", "tiny map made\n", "galaxy processing threads\n",
             "Initialize GUI...\n", "Game loop start ", "Game ending. Total game time (not session): "}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Loading using multiple threads\n") != std::string::npos, GetParam().threadedLoad);
    EXPECT_EQ(log.find("Initializing 0 galaxy processing threads") == std::string::npos, GetParam().processingThreads);
    EXPECT_EQ(log.find("have not been deleted"), std::string::npos) << log;
    EXPECT_EQ(log.find("Map Error"), std::string::npos) << log;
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

}
