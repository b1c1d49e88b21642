// The one-time move of an older per-user folder: files move, nothing in the per-user root is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/old_folder_move.h"
#include "tests/app/file_text.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(OldFolderMove, FilesMoveAndEmptiedFoldersGo)
{
    qvtest::TempHome home;
    const fs::path old = home.path() / ".local/share/Quorvane";
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    write(old / "config.cfg", "old config");
    write(old / "Saves/one.qvs", "save");
    write(old / "Saves/Deep/two.qvs", "deep");
    write(old / "...", "dots only");
    EXPECT_EQ(applicationDataFolder(), (home.path() / ".local/share").string());

    moveDirectoryTree(old, root);
    EXPECT_EQ(qvtest::fileText(root / "config.cfg"), "old config");
    EXPECT_EQ(qvtest::fileText(root / "Saves/one.qvs"), "save");
    EXPECT_EQ(qvtest::fileText(root / "Saves/Deep/two.qvs"), "deep");
    EXPECT_FALSE(fs::exists(root / "..."));
    EXPECT_TRUE(fs::exists(old / "...")) << "a name of dots is never touched, so its folder stays";
    EXPECT_FALSE(fs::exists(old / "Saves"));

    fs::remove(old / "...");
    moveDirectoryTree(old, root);
    EXPECT_FALSE(fs::exists(old)) << "a second start finds an empty folder and removes it";
}

TEST(OldFolderMove, ExistingFilesAreNeverReplaced)
{
    qvtest::TempHome home;
    const fs::path old = home.path() / "old";
    const fs::path root = home.path() / "root";
    write(old / "config.cfg", "old");
    write(root / "config.cfg", "new");
    write(old / "log.txt", "log");
    moveDirectoryTree(old, root);
    EXPECT_EQ(qvtest::fileText(root / "config.cfg"), "new");
    EXPECT_EQ(qvtest::fileText(old / "config.cfg"), "old") << "what cannot move stays";
    EXPECT_EQ(qvtest::fileText(root / "log.txt"), "log");
}

TEST(OldFolderMove, ALinkMovesAsALink)
{
    qvtest::TempHome home;
    const fs::path old = home.path() / "old";
    const fs::path elsewhere = home.path() / "elsewhere";
    write(elsewhere / "keep.txt", "keep");
    fs::create_directories(old);
    fs::create_directory_symlink(elsewhere, old / "Linked");
    moveDirectoryTree(old, home.path() / "root");
    EXPECT_TRUE(fs::is_symlink(home.path() / "root/Linked"));
    EXPECT_EQ(qvtest::fileText(elsewhere / "keep.txt"), "keep") << "the link's target is not emptied";
}

TEST(OldFolderMove, NoOldFolderMovesNothing)
{
    qvtest::TempHome home;
    moveDirectoryTree(home.path() / "absent", home.path() / "root");
    EXPECT_TRUE(fs::is_directory(home.path() / "root"));
    EXPECT_TRUE(fs::is_empty(home.path() / "root"));
}

}
