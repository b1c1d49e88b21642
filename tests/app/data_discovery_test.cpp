// Data discovery across the mod chain and the data-path resolver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/data_discovery.h"
#include "foundation/data_folders.h"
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
        gamesFolder = (home.path() / "Documents/My Games").string();
        for (const char* file : {"Game Data/Settings.txt", "Game Data/SpecialFX.txt", "Game Data/readme.txt",
                 "Game Data/scripts/server/b.as", "Game Data/scripts/server/a.as", "Game Data/scripts/server/notes.txt",
                 "Game Data/scripts/shared/common.as", "Game Data/scripts/client/ui.AS", "Materials/SHADERS.TXT",
                 "Materials/shaders.txt.bak", "Materials/materials.txt", "Models/Auto/models.txt",
                 "Particles/smoke.spr", "Maps/Spiral.as", "Mods/extra/modinfo.txt",
                 "Mods/extra/Game Data/scripts/server/aa.as", "Mods/extra/Game Data/Settings.txt"})
            touch(install / file);
        std::ofstream(install / "Mods/extra/modinfo.txt") << "Name: Extra\n";
        previousFolder = fs::current_path();
        fs::current_path(install);
        rescanMods();
    }
    void TearDown() override
    {
        clearMods();
        dataDiscovery = {};
        activeModName = "/";
        fs::current_path(previousFolder);
    }
    static void touch(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    qvtest::TempHome home;
    fs::path install = home.path() / "install";
    fs::path previousFolder;
};

TEST_F(DataDiscoveryTest, EachFolderFillsItsListInNameOrderWithTheModsFilesFirst)
{
    registerDiscoveryCallbacks(true);
    dataDiscovery.mapName = "spiral.as";
    switchMod("extra");
    EXPECT_EQ(dataDiscovery.serverScripts,
        (Paths{"Game Data/scripts/server/a.as", "Mods/extra/Game Data/scripts/server/aa.as",
            "Game Data/scripts/server/b.as", "Game Data/scripts/shared/common.as"}));
    EXPECT_EQ(
        dataDiscovery.clientScripts, (Paths{"Game Data/scripts/client/ui.AS", "Game Data/scripts/shared/common.as"}));
    EXPECT_EQ(dataDiscovery.shaderFiles, (Paths{"Materials/SHADERS.TXT"}));
    EXPECT_EQ(dataDiscovery.materialFiles, (Paths{"Materials/materials.txt"}));
    EXPECT_EQ(dataDiscovery.modelFiles, (Paths{"Models/Auto/models.txt"}));
    EXPECT_EQ(dataDiscovery.particleFiles, (Paths{"Particles/smoke.spr"}));
    EXPECT_EQ(dataDiscovery.formulaConstantsPath, "Mods/extra/Game Data/Settings.txt");
    EXPECT_EQ(dataDiscovery.specialFxPath, "Game Data/SpecialFX.txt");
    EXPECT_EQ(dataDiscovery.mapName, "Maps/Spiral.as");
}

TEST_F(DataDiscoveryTest, AMapThatIsNotThereKeepsItsName)
{
    registerDiscoveryCallbacks(true);
    dataDiscovery.mapName = "ring.as";
    switchMod("/");
    EXPECT_EQ(dataDiscovery.mapName, "ring.as");
    EXPECT_EQ(dataDiscovery.serverScripts.size(), 3u) << "the base game alone";
}

TEST_F(DataDiscoveryTest, ALoadedGameLooksForNoMap)
{
    registerDiscoveryCallbacks(false);
    dataDiscovery.mapName = "spiral.as";
    switchMod("/");
    EXPECT_EQ(dataDiscovery.mapName, "spiral.as");
}

TEST_F(DataDiscoveryTest, DataPathsResolveThroughTheActiveModAndAnyLetterCase)
{
    activeModName = "extra";
    EXPECT_EQ(resolveDataPath("Game Data/scripts/server/aa.as"), "Mods/extra/Game Data/scripts/server/aa.as");
    EXPECT_EQ(resolveDataPath("Game Data/Settings.txt"), "Mods/extra/Game Data/Settings.txt");
    EXPECT_EQ(resolveDataPath("Game Data/SPECIALFX.TXT"), "Game Data/SpecialFX.txt");
    activeModName = "/";
    EXPECT_EQ(resolveDataPath("Game Data/Settings.txt"), "Game Data/Settings.txt");
    EXPECT_EQ(resolveDataPath("Game Data/none.txt"), "Game Data/none.txt");
}

}
