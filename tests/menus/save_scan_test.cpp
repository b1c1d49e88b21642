// The saves behind Continue, on a temporary per-user folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "menus/internal/save_scan.h"
#include "tests/menus/menu_fixture.h"

namespace fs = std::filesystem;

namespace {

class SaveScan : public menutest::MenuFixture {
protected:
    // A file written at a fixed time, so that which one is newer does not depend on the clock.
    void file(const fs::path& path, int secondsAfter) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        fs::last_write_time(path, base + std::chrono::seconds(secondsAfter));
    }
    const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(24);
};

TEST_F(SaveScan, NoSaveAnywhereFindsNothing)
{
    file(root() / "Saves/notes.txt", 5);
    fs::create_directories(root() / "Saves/folder.qvs");
    addMod("Other", "Other");
    EXPECT_FALSE(anySaveExists());
    rescanMods();
    SaveCandidate best;
    EXPECT_FALSE(findNewestSave(best));
    EXPECT_EQ(foundationState.activeModName, "/");
}

TEST_F(SaveScan, CapitalExtensionCountsAndTheNewestWins)
{
    file(root() / "Saves/old.qvs", 1);
    file(root() / "Saves/NEW.QVS", 9);
    EXPECT_TRUE(anySaveExists());
    rescanMods();
    SaveCandidate best;
    ASSERT_TRUE(findNewestSave(best));
    EXPECT_EQ(best.name, "NEW.QVS");
    EXPECT_EQ(foundationState.activeModName, "/") << "a base save leaves the mod as it was";
}

TEST_F(SaveScan, EqualTimesKeepTheFirstFound)
{
    file(root() / "Saves/base.qvs", 4);
    addMod("Alpha", "Alpha");
    file(root() / "Mods/Alpha/Saves/modded.qvs", 4);
    rescanMods();
    SaveCandidate best;
    ASSERT_TRUE(findNewestSave(best));
    EXPECT_EQ(best.name, "base.qvs");
    EXPECT_EQ(foundationState.activeModName, "/");
}

TEST_F(SaveScan, TheNewestInARegisteredModMakesThatModActive)
{
    file(root() / "Saves/base.qvs", 1);
    addMod("Alpha", "Alpha mod");
    file(root() / "Mods/Alpha/Saves/a.qvs", 5);
    // A folder without modinfo.txt is no mod: its newer save is passed over, though it counts as a save.
    file(root() / "Mods/Stray/Saves/stray.qvs", 9);
    rescanMods();
    SaveCandidate best;
    ASSERT_TRUE(findNewestSave(best));
    EXPECT_EQ(best.name, "a.qvs");
    EXPECT_EQ(foundationState.activeModName, "Alpha");

    fs::remove(root() / "Saves/base.qvs");
    fs::remove(root() / "Mods/Alpha/Saves/a.qvs");
    EXPECT_TRUE(anySaveExists()) << "a save in any mod folder shows Continue";
}

}
