// Data discovery across the mod chain and the data-path resolver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/data_discovery.h"
#include "app/data_files.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

// An install folder with a few data files and one mod, entered as the working folder.
class DataDiscoveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the user folder inside the temporary home, away from the folders of whoever runs
        // the tests.
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        // Some files are there to be passed over: notes.txt beside the scripts, shaders.txt.bak
        // and old_materials.txt beside the descriptor files.
        for (const char* file : {"Game Data/Settings.txt", "Game Data/SpecialFX.txt", "Game Data/readme.txt",
                 "Game Data/scripts/server/b.as", "Game Data/scripts/server/a.as", "Game Data/scripts/server/notes.txt",
                 "Game Data/scripts/shared/common.as", "Game Data/scripts/client/ui.AS", "Materials/SHADERS.TXT",
                 "Materials/shaders.txt.bak", "Materials/materials.txt",
                 "Materials/old_materials.txt", "Models/Auto/models.txt",
                 "Particles/smoke.spr", "Maps/Spiral.as", "Mods/extra/modinfo.txt",
                 "Mods/extra/Game Data/scripts/server/aa.as", "Mods/extra/Game Data/Settings.txt"})
            touch(install / file);
        // Must follow the loop, which fills each file with "x": opening the file again empties it
        // and leaves a proper name line.
        std::ofstream(install / "Mods/extra/modinfo.txt") << "Name: Extra\n";
        previousFolder = fs::current_path();
        // Data paths are relative to the working folder, so this has to come before the mods are
        // scanned.
        fs::current_path(install);
        rescanMods();
    }
    void TearDown() override
    {
        // The rows, mods and active mod name are global and would carry over into the next test.
        forgetDataFiles();
        clearMods();
        foundationState.activeModName = "/";
        // Leaves the install folder before the fixture's members, and with them the temporary
        // home, are destroyed.
        fs::current_path(previousFolder);
    }
    static void touch(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    // Declared before install, whose initialiser uses it.
    qvtest::TempHome home;
    fs::path install = home.path() / "install";
    fs::path previousFolder;
};

// Shared by the loaders, which are plain functions without access to the fixture; SetUp does not
// clear it, so a test must do so itself.
std::vector<std::string> loaded;
void record(const std::string& path) { loaded.push_back(path); }

// Rows as the libraries register theirs: script folders by ending (the shared one in two lists), descriptor files
// by their whole name in any case, a single file at its mod-resolved path.
TEST_F(DataDiscoveryTest, EachFolderRowTakesItsFilesInNameOrderWithTheModsFilesFirst)
{
    loaded.clear();
    registerDataFile({"server", DataPhase::scripts, "Game Data/scripts/server/", ".as", record, nullptr});
    registerDataFile({"shared", DataPhase::scripts, "Game Data/scripts/shared/", ".as", record, nullptr});
    registerDataFile({"constants", DataPhase::ruleConstants, nullptr, "Game Data/Settings.txt", record, nullptr});
    registerDataFile({"materials", DataPhase::graphics, "Materials/", "materials.txt", record, nullptr});
    registerDataFile({"shaders", DataPhase::graphics, "Materials/", "shaders.txt", record, nullptr});
    registerDataFile({"models", DataPhase::graphics, "Models/Auto/", "models.txt", record, nullptr});
    std::string map = "spiral.as";
    // Rows come first, then the callbacks, then the mod switch that runs them; loading before the
    // switch would find no folder files. The map name is handed over by pointer and rewritten in
    // place.
    registerDiscoveryCallbacks(&map);
    foundationState.activeModName = "extra";
    switchMod("extra");
    loadDataPhases(DataPhase::scripts, DataPhase::session);
    // Files are ordered by name within a row, not by full path: the mod's aa.as stands between
    // a.as and b.as. For Settings.txt the mod's copy replaces the install's.
    EXPECT_EQ(loaded, (Paths{"Game Data/scripts/server/a.as", "Mods/extra/Game Data/scripts/server/aa.as",
                          "Game Data/scripts/server/b.as", "Game Data/scripts/shared/common.as",
                          "Mods/extra/Game Data/Settings.txt", "Materials/materials.txt", "Materials/SHADERS.TXT",
                          "Models/Auto/models.txt"}))
        << "a whole name takes neither \"old_materials.txt\" nor \"shaders.txt.bak\"";
    // The lower-case name has become the path as spelled on disk.
    EXPECT_EQ(map, "Maps/Spiral.as");
}

TEST_F(DataDiscoveryTest, AMapThatIsNotThereKeepsItsName)
{
    std::string map = "ring.as";
    registerDiscoveryCallbacks(&map);
    // "/" stands for no mod, so the search covers the install folder alone.
    switchMod("/");
    EXPECT_EQ(map, "ring.as");
}

TEST_F(DataDiscoveryTest, DataPathsResolveThroughTheActiveModAndAnyLetterCase)
{
    // No switchMod is needed here: the resolver goes by the active name and the mods scanned in
    // SetUp.
    foundationState.activeModName = "extra";
    EXPECT_EQ(resolveDataPath("Game Data/scripts/server/aa.as"), "Mods/extra/Game Data/scripts/server/aa.as");
    EXPECT_EQ(resolveDataPath("Game Data/Settings.txt"), "Mods/extra/Game Data/Settings.txt");
    // The mod has no such file, so the install's is found, returned in its spelling on disk.
    EXPECT_EQ(resolveDataPath("Game Data/SPECIALFX.TXT"), "Game Data/SpecialFX.txt");
    foundationState.activeModName = "/";
    EXPECT_EQ(resolveDataPath("Game Data/Settings.txt"), "Game Data/Settings.txt");
    // A path that matches nothing comes back unchanged.
    EXPECT_EQ(resolveDataPath("Game Data/none.txt"), "Game Data/none.txt");
}

}
