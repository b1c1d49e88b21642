// The one-time move of an older per-user folder: files move, nothing in the per-user root is replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/internal/old_folder_move.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

TEST(OldFolderMove, FilesMoveAndEmptiedFoldersGo)
{
    qvtest::TempHome home;
    const fs::path old = home.path() / ".local/share/Quorvane";
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    qvtest::writeFileBytes(old / "config.cfg", "old config");
    qvtest::writeFileBytes(old / "Saves/one.qvs", "save");
    qvtest::writeFileBytes(old / "Saves/Deep/two.qvs", "deep");
    // Three dots make an ordinary file name; only one or two dots have a meaning to the file
    // system.
    qvtest::writeFileBytes(old / "...", "dots only");
    // Checks that the per-user data folder follows the temporary home, so that the old path built
    // above lies where the program would look.
    EXPECT_EQ(applicationDataFolder(), (home.path() / ".local/share").string());

    moveDirectoryTree(old, root);
    EXPECT_EQ(qvtest::readFileBytes(root / "config.cfg"), "old config");
    EXPECT_EQ(qvtest::readFileBytes(root / "Saves/one.qvs"), "save");
    EXPECT_EQ(qvtest::readFileBytes(root / "Saves/Deep/two.qvs"), "deep");
    EXPECT_FALSE(fs::exists(root / "..."));
    EXPECT_TRUE(fs::exists(old / "...")) << "a name of dots is never touched, so its folder stays";
    // Files were moved out of two levels, Saves and Saves/Deep. Both must be gone, although the
    // folder above them has to stay.
    EXPECT_FALSE(fs::exists(old / "Saves"));

    // With the one remaining file out of the way, nothing keeps the old folder from being removed.
    fs::remove(old / "...");
    moveDirectoryTree(old, root);
    EXPECT_FALSE(fs::exists(old)) << "a second start finds an empty folder and removes it";
}

TEST(OldFolderMove, ExistingFilesAreNeverReplaced)
{
    qvtest::TempHome home;
    const fs::path old = home.path() / "old";
    const fs::path root = home.path() / "root";
    // Both folders hold a config.cfg with different contents, which shows afterwards whose file
    // survived. log.txt has no rival, so it proves that one conflict does not stop the rest of the
    // move.
    qvtest::writeFileBytes(old / "config.cfg", "old");
    qvtest::writeFileBytes(root / "config.cfg", "new");
    qvtest::writeFileBytes(old / "log.txt", "log");
    moveDirectoryTree(old, root);
    EXPECT_EQ(qvtest::readFileBytes(root / "config.cfg"), "new");
    EXPECT_EQ(qvtest::readFileBytes(old / "config.cfg"), "old") << "what cannot move stays";
    EXPECT_EQ(qvtest::readFileBytes(root / "log.txt"), "log");
}

TEST(OldFolderMove, ALinkMovesAsALink)
{
    qvtest::TempHome home;
    const fs::path old = home.path() / "old";
    const fs::path elsewhere = home.path() / "elsewhere";
    qvtest::writeFileBytes(elsewhere / "keep.txt", "keep");
    // Creating a link does not create the folder it goes into, so that folder has to be made
    // first.
    fs::create_directories(old);
    fs::create_directory_symlink(elsewhere, old / "Linked");
    moveDirectoryTree(old, home.path() / "root");
    EXPECT_TRUE(fs::is_symlink(home.path() / "root/Linked"));
    // Had the move followed the link as if it were a folder, keep.txt would have been carried off
    // from a place outside the old folder.
    EXPECT_EQ(qvtest::readFileBytes(elsewhere / "keep.txt"), "keep") << "the link's target is not emptied";
}

TEST(OldFolderMove, NoOldFolderMovesNothing)
{
    qvtest::TempHome home;
    // The per-user root is created even when there is nothing to move into it.
    moveDirectoryTree(home.path() / "absent", home.path() / "root");
    EXPECT_TRUE(fs::is_directory(home.path() / "root"));
    EXPECT_TRUE(fs::is_empty(home.path() / "root"));
}

}
