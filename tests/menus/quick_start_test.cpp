// Quick-start profiles read from their XML file on the null device's file system.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <fstream>

#include "app/game_settings.h"
#include "app/process_state.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "menus/internal/quick_start.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

namespace {

// Checks what a quick-start profile does to the game settings and to the chosen map. apply()
// writes the given XML to a temporary folder, resets the settings and runs applyQuickStartProfile;
// the settings are then read through setting() and the map from the returned options. The settings
// are shared by the whole process, so they are cleared before each run. The last test stands apart
// from the fixture: it checks which profile file is picked for the active mod.
class QuickStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The null driver draws nothing; the device is here for its file system, which
        // applyQuickStartProfile reads through.
        device = irr::createDevice(irr::video::EDT_NULL, {64, 64});
        ASSERT_NE(device, nullptr);
        folder = qvtest::makeTempDir("qvquick");
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the device may still
        // be null.
        if (device)
            device->drop();
        std::filesystem::remove_all(folder);
    }

    // Applies the profile `id` of the file holding `xml` (no file when null) to fresh options and settings.
    ProcessOptions apply(const char* xml, const wchar_t* id, bool mapGiven = false)
    {
        gameSettings().clear();
        // A known value from before the profile, so that 150 afterwards shows that the profile
        // left this setting alone.
        setGameSetting(L"SYSTEM_COUNT", 150);
        const std::filesystem::path path = folder / "quickstart.xml";
        // A file left by the previous case would otherwise be read in the case that has none.
        std::filesystem::remove(path);
        // The temporary stream closes at the end of its statement, so the text is on disk before
        // the profile is read.
        if (xml)
            std::ofstream(path) << xml;
        ProcessOptions options;
        // Stands for a map chosen earlier; it comes back unchanged whenever the profile sets none
        // or may not set one.
        options.mapName = "before.as";
        options.mapGiven = mapGiven;
        options.quickStartName = id;
        // 1234 is passed as the time and becomes SEED unless the profile sets its own.
        applyQuickStartProfile(*device->getFileSystem(), path.string(), 1234, options);
        return options;
    }
    // The fallback of -1 tells a setting that was never set from one stored as 0.
    static float setting(const wchar_t* name) { return getGameSetting(name, -1); }

    irr::IrrlichtDevice* device = nullptr;
    std::filesystem::path folder;
};

TEST_F(QuickStart, TheFirstProfileOfTheIdSetsTheSettingsAndTheMap)
{
    // Untouched values read 1234, 150, -1 and "before.as", so a differing column shows what the
    // profile changed. In the row with the empty profile, <profile id='a'/> has no end tag of its
    // own, so reading runs on into z: it takes OTHER 4 and z.as, stops at z's end tag and never
    // reaches the 5 in w.
    const struct {
        const char* what;
        const char* xml;
        const wchar_t* id;
        bool mapGiven;
        float seed, systems, other;
        const char* map;
    } cases[] = {
        {"named profile", "<q><profile id='a'><settings><SYSTEM_COUNT val='9'/></settings><map file='x'/></profile>"
                          "<profile id='b'><settings><OTHER val='3'/></settings><map file='y.as'/></profile></q>",
         L"b", false, 1234, 150, 3, "y.as"},
        {"a map without its suffix gets it", "<q><profile id='a'><map file='ring'/></profile></q>", L"a", false, 1234, 150,
         -1, "ring.as"},
        {"a profile's seed wins over the time", "<q><profile id='a'><settings><SEED val='77'/></settings></profile></q>",
         L"a", false, 77, 150, -1, "before.as"},
        {"+map wins over the profile", "<q><profile id='a'><map file='x.as'/></profile></q>", L"a", true, 1234, 150, -1,
         "before.as"},
        {"only the first of two ids", "<q><profile id='a'><settings><OTHER val='1'/></settings></profile>"
                                      "<profile id='a'><settings><OTHER val='2'/></settings></profile></q>",
         L"a", false, 1234, 150, 1, "before.as"},
        {"an empty profile reads on to the next profile's end",
         "<q><profile id='a'/><profile id='z'><settings><OTHER val='4'/></settings><map file='z.as'/></profile>"
         "<profile id='w'><settings><OTHER val='5'/></settings></profile></q>",
         L"a", false, 1234, 150, 4, "z.as"},
        {"a missing value is 0", "<q><profile id='a'><settings><OTHER/></settings></profile></q>", L"a", false, 1234,
         150, 0, "before.as"},
        {"an empty settings element holds nothing", "<q><profile id='a'><settings/><map file='m.as'/></profile></q>",
         L"a", false, 1234, 150, -1, "m.as"},
        {"no profile of the id", "<q><profile id='a'><settings><OTHER val='1'/></settings></profile></q>", L"b", false,
         1234, 150, -1, "before.as"},
        {"no file", nullptr, L"a", false, 1234, 150, -1, "before.as"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessOptions options = apply(c.xml, c.id, c.mapGiven);
        EXPECT_EQ(setting(L"SEED"), c.seed);
        EXPECT_EQ(setting(L"SYSTEM_COUNT"), c.systems);
        EXPECT_EQ(setting(L"OTHER"), c.other);
        EXPECT_EQ(options.mapName, c.map);
        EXPECT_EQ(getGameSetting(L"map", -1), -1) << "a map element is never a setting";
    }
}

TEST_F(QuickStart, AProfileMapOutsideTheMapsFolderIsRefused)
{
    // Only a bare file name is accepted. "sub/escape.as" is refused although it would stay below
    // the maps folder, and ".." shows that looking for separators is not enough.
    for (const char* file : {"../escape.as", "/tmp/escape.as", "sub/escape.as", ".."}) {
        SCOPED_TRACE(file);
        qvtest::LogCapture log;
        const std::string xml = std::string("<q><profile id='a'><map file='") + file + "'/></profile></q>";
        EXPECT_EQ(apply(xml.c_str(), L"a").mapName, "before.as");
        // The message quotes the name as the profile gives it, so ".." appears without the suffix
        // that a bare name would get.
        EXPECT_NE(log.text().find("Quick start: the map '" + std::string(file) + "' is not a file name in Maps/"),
                  std::string::npos)
            << log.text();
    }
}

TEST_F(QuickStart, TheShippedProfilesPlayTheirMaps)
{
    const std::filesystem::path base = qvtest::sourceDir() / "Game Data" / "quickstart.xml";
    const std::filesystem::path tutorial = qvtest::sourceDir() / "Mods" / "Tutorials" / "Game Data" / "quickstart.xml";
    // Both files have a profile called "tutorial", with different contents: 20 systems on
    // spiral.as in the base game, 9 on tutorial.as in the mod. These rows have to change together
    // with the shipped files.
    const struct {
        std::filesystem::path file;
        const wchar_t* id;
        float systems, computers;
        const char* map;
    } cases[] = {{base, L"default", 150, 3, "spiral.as"}, {base, L"tutorial", 20, 1, "spiral.as"},
                 {tutorial, L"tutorial", 9, 1, "tutorial.as"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Otherwise a value left by the previous row could pass for one that this profile set.
        gameSettings().clear();
        ProcessOptions options;
        options.quickStartName = c.id;
        applyQuickStartProfile(*device->getFileSystem(), c.file.string(), 5, options);
        EXPECT_EQ(setting(L"SYSTEM_COUNT"), c.systems);
        EXPECT_EQ(setting(L"AI_COUNT"), c.computers);
        EXPECT_EQ(options.mapName, c.map);
    }
}

// The main menu's Tutorial names its mod before any session has scanned the installed mods: the profile file is
// still the mod's own.
TEST(QuickStartFile, IsTheActiveModsOwnWhenItHasOneThoughNoModWasScanned)
{
    qvtest::TempHome home;
    // The order matters: the games folder is set first, the user folders are derived next, and
    // only then is perUserRoot() asked, so that the mods are created inside the temporary home.
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    setUserFolders();
    const std::filesystem::path mods = std::filesystem::path(perUserRoot()) / "Mods";
    qvtest::writeFileBytes(mods / "withprofile/modinfo.txt", "Name: With profile\n");
    qvtest::writeFileBytes(mods / "withprofile/Game Data/quickstart.xml", "<q/>");
    qvtest::writeFileBytes(mods / "plain/modinfo.txt", "Name: Plain\n");
    // The first mod brings its own profile file, the second has only its modinfo.txt, and "/"
    // names neither of them; the last two fall back to the common file.
    const struct {
        const char* mod;
        std::string file;
    } cases[] = {
        {"withprofile", (mods / "withprofile/Game Data/quickstart.xml").string()},
        {"plain", "Game Data/quickstart.xml"},
        {"/", "Game Data/quickstart.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mod);
        clearMods(); // as after a session, or at the program's start
        foundationState.activeModName = c.mod;
        const std::string file = quickStartFile();
        // Only the end of the path is compared, as the result may start with another folder. The
        // min covers a result shorter than expected: with 10 characters against 24 the start is 0
        // and the comparison simply fails, whereas 10 - 24 would wrap round and make substr throw.
        EXPECT_EQ(file.substr(file.size() - std::min(file.size(), c.file.size())), c.file) << file;
        // The comparison above would also accept a path inside the mod's folder, since that ends
        // in the same text, so the fallback must not mention Mods at all.
        if (std::string(c.mod) != "withprofile") {
            EXPECT_EQ(file.find("Mods"), std::string::npos) << file;
        }
    }
    // This state is global and would otherwise carry over into later tests of the same process.
    foundationState.activeModName = "/";
    clearMods();
}

}
