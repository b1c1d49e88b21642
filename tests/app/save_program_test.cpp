// End to end: the real program under a private X server autosaves a running game, and `+load_game` brings that
// save back in a new run.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/test_maps_mod.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

class SaveProgram : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    // With the test mod active, its saves live in its own folder.
    fs::path saves() const { return root() / "Mods/testmaps/Saves"; }

    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        qvtest::installTestMapsMod(root());
        // An autosave every 0.3 s of play.
        qvtest::writeFileBytes(root() / "config.cfg", "[General]\nfAutosaveInterval=0.005\n");
    }

    std::string run(std::vector<std::string> arguments, const std::string& frames)
    {
        arguments.insert(arguments.end(), {"+mod", "testmaps", "-verbose"});
        qvtest::runToExit(arguments, qvtest::homeEnvironment(home.path(), x.display(), frames));
        return qvtest::readFileBytes(root() / "log.txt");
    }

    qvtest::TempHome home;
    qvtest::XServer x;
};

TEST_F(SaveProgram, TheAutosaveOfARunningGameLoadsFromTheCommandLine)
{
    const std::string played = run({"-quickstart", "+map", "tiny"}, "120");
    ASSERT_TRUE(fs::exists(saves() / "autosave.qvs")) << played;
    EXPECT_EQ(played.find("Error saving save file"), std::string::npos) << played;

    const std::string loaded = run({"+load_game", "autosave"}, "20");
    EXPECT_NE(loaded.find("Loading saved game '"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("Save game loaded\n"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("Game loop start "), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("have not been deleted"), std::string::npos) << loaded;
}

} // namespace
