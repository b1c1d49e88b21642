// Path building and the case-insensitive file name fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/paths.h"
#include "tests/support/temp_home.h"

namespace {

TEST(Paths, JoinAndNormalise)
{
    // Between two parts there is exactly one slash, whatever separators they bring along, and
    // backslashes turn into slashes. An empty part adds no separator, and a lone "/" stays the
    // root.
    const struct {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"Game Data", "Sub Systems", "Game Data/Sub Systems"},
        {"Game Data/", "x.txt", "Game Data/x.txt"},
        {"Game Data\\", "\\Sub Systems\\a.txt", "Game Data/Sub Systems/a.txt"},
        {"", "a.txt", "a.txt"},
        {"Locales", "", "Locales"},
        {"/", "etc", "/etc"},
        {"a//", "//b", "a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
    EXPECT_EQ(normalisePath("Maps\\Big\\map.txt"), "Maps/Big/map.txt");
    // The folder comes back without its trailing slash, except that the root stays "/". A path
    // without a slash has an empty folder, and the whole of it is the file name.
    EXPECT_EQ(pathFolder("a/b/c.txt"), "a/b");
    EXPECT_EQ(pathFolder("/c.txt"), "/");
    EXPECT_EQ(pathFolder("c.txt"), "");
    EXPECT_EQ(pathFileName("a/b/c.txt"), "c.txt");
    EXPECT_EQ(pathFileName("c.txt"), "c.txt");
}

// The folder holds b.txt and B.TXT side by side, so these tests need a file system that tells
// upper and lower case apart.
class PathsNoCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qvtest::makeTempDir("qvpaths").string();
        for (const char* name : {"English.TXT", "b.txt", "B.TXT"})
            std::ofstream(dir + "/" + name) << "x";
        std::filesystem::create_directory(dir + "/Folder");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(PathsNoCaseTest, FindsAnyCaseButPrefersTheExactName)
{
    EXPECT_EQ(findInFolderNoCase(dir, "english.txt"), dir + "/English.TXT");
    EXPECT_EQ(findInFolderNoCase(dir, "B.TXT"), dir + "/B.TXT") << "the exact name wins";
    // Neither b.txt and B.TXT equals the request exactly, and 'B' (0x42) sorts before 'b' (0x62),
    // so the answer does not depend on the order in which the folder is listed.
    EXPECT_EQ(findInFolderNoCase(dir, "b.Txt"), dir + "/B.TXT") << "of several matches the smallest name wins";
    EXPECT_EQ(findInFolderNoCase(dir, "missing.txt"), std::nullopt);
    // A missing folder counts as no match and raises nothing.
    EXPECT_EQ(findInFolderNoCase(dir + "/nowhere", "a.txt"), std::nullopt);
}

TEST_F(PathsNoCaseTest, ResolveAndExists)
{
    EXPECT_EQ(resolvePathNoCase(dir + "\\english.txt"), dir + "/English.TXT");
    EXPECT_EQ(resolvePathNoCase(dir + "/none.txt"), dir + "/none.txt") << "no match keeps the path, so opening fails";
    EXPECT_TRUE(fileExistsNoCase(dir + "/ENGLISH.txt"));
    // The name does match Folder when case is ignored, so the answer has to come from the kind of
    // the entry.
    EXPECT_FALSE(fileExistsNoCase(dir + "/folder")) << "a folder is no file";
    EXPECT_FALSE(fileExistsNoCase(dir + "/none.txt"));
}

TEST(Paths, APlainFileNameLeadsNowhereElse)
{
    using namespace std::string_literals;
    // Dots are fine inside a name or at its start; only the whole names "." and ".." are refused
    // below.
    for (const std::string& name : {"english"s, "a.b.txt"s, "..hidden"s, "deutsch (alt)"s})
        EXPECT_TRUE(isPlainFileName(name)) << name;
    // The s suffix keeps the zero byte inside the last name. Without it the text would end at
    // "english" and count as plain.
    for (const std::string& name : {""s, "."s, ".."s, "../english"s, "Locales/english"s, "a\\b"s, "/etc/passwd"s,
             "english\0/../x"s})
        EXPECT_FALSE(isPlainFileName(name)) << name;
}

}
