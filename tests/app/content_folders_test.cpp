// The shipped content folders hold files and folders only: a link inside one (a "Game Data/Game Data" pointing at
// its own parent once slipped in) turns every recursive walk of the data folders into a loop, and a link out of
// the tree would ship someone's private files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

const char* const contentFolders[] = {"Game Data", "Locales", "Maps"};

// Every link under the content folders of `root`, relative to it; the walk never follows one.
std::vector<std::string> linksInContent(const fs::path& root)
{
    std::vector<std::string> links;
    for (const char* folder : contentFolders) {
        if (fs::is_symlink(root / folder)) {
            links.push_back(folder);
            continue;
        }
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_symlink())
                links.push_back(entry.path().lexically_relative(root).generic_string());
    }
    return links;
}

} // namespace

TEST(ContentFolders, HoldNoLinks)
{
    EXPECT_EQ(linksInContent(qvtest::sourceDir()), std::vector<std::string>{})
        << "remove the links: the content folders are walked recursively";
}

// The check itself, on a planted tree: a link to a parent folder, a link to a file, and a content folder that is
// itself a link are each found; files and folders are not.
TEST(ContentFolders, TheCheckFindsEveryKindOfLink)
{
    qvtest::TempHome home;
    const fs::path root = home.path() / "tree";
    fs::create_directories(root / "Game Data/Effects");
    fs::create_directories(root / "Maps");
    fs::create_directories(root / "elsewhere");
    { std::ofstream(root / "Game Data/Effects/effects.txt") << "x"; }
    fs::create_directory_symlink("../Game Data", root / "Game Data/Game Data");
    fs::create_symlink("effects.txt", root / "Game Data/Effects/copy.txt");
    fs::create_directory_symlink(root / "elsewhere", root / "Locales");
    std::vector<std::string> found = linksInContent(root);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Game Data/Effects/copy.txt", "Game Data/Game Data", "Locales"}));
}
