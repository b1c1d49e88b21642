// System names from the names file and the generated ones after it, and the black-body colours of stars.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "universe/object_makers.h"
#include "universe/internal/system_names.h"

namespace fs = std::filesystem;

namespace {

// Runs the test in a folder of its own, whose "Game Data/SystemNames.txt" the test writes (or leaves missing).
class SystemNames : public testing::Test {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(folder);
        loadSystemNamePool(); // back to the names of the program's folder
    }
    void writeNames(const std::string& text) { qvtest::writeFileBytes(folder / "Game Data/SystemNames.txt", text); }

    fs::path folder = qvtest::makeTempDir("qvnames");
    fs::path previous;
};

TEST(GeneratedSystemNames, LettersCountTheTwentySixesAndTheRestFollowsTheDash)
{
    const struct {
        unsigned counter;
        const wchar_t* name;
    } cases[] = {{27, L"A-1"}, {28, L"A-2"}, {51, L"A-25"}, {52, L"B-0"}, {53, L"B-1"}, {677, L"A-1"}, {703, L"AA-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(generatedSystemName(c.counter), c.name) << c.counter;
}

TEST_F(SystemNames, TheFilesNamesComeFirstEachOnceThenGeneratedOnesThatNeverRepeat)
{
    writeNames("// a comment\nVela\n\n  Orrim  \nVela\nA-2\n");
    loadSystemNamePool();
    EXPECT_EQ(systemNamePoolSize(), 3u) << "a repeated line counts once";
    std::set<std::wstring> fromFile;
    for (int i = 0; i < 3; ++i)
        fromFile.insert(takeSystemName());
    EXPECT_EQ(fromFile, (std::set<std::wstring>{L"Vela", L"Orrim", L"A-2"}));

    EXPECT_EQ(takeSystemName(), L"A-1");
    EXPECT_EQ(takeSystemName(), L"A-3") << "A-2 came from the file";
    // Past A-25 the counter comes round to names given before (677 makes A-1 again): those are passed over.
    std::set<std::wstring> all = fromFile;
    all.insert({L"A-1", L"A-3"});
    for (int i = 0; i < 5000; ++i)
        EXPECT_TRUE(all.insert(takeSystemName()).second) << "a name given twice after " << all.size();
}

TEST_F(SystemNames, WithoutTheFileEverySystemGetsAGeneratedName)
{
    loadSystemNamePool();
    EXPECT_EQ(systemNamePoolSize(), 0u);
    EXPECT_EQ(takeSystemName(), L"A-1");
    noteSystemNameInUse(L"A-2"); // a loaded system's name
    EXPECT_EQ(takeSystemName(), L"A-3");
}

// A names file that names nothing is a slip worth a line; a missing one is the plain case of no names.
TEST_F(SystemNames, AFileThatNamesNothingSaysSo)
{
    qvtest::LogCapture log;
    writeNames("// only a comment\n\n   \n");
    loadSystemNamePool();
    EXPECT_EQ(systemNamePoolSize(), 0u);
    EXPECT_EQ(log.text(), "Game Data/SystemNames.txt(1) error SN001: The file holds no system names: systems get "
                          "numbered names\n");
    EXPECT_EQ(takeSystemName(), L"A-1");
}


// A names file of junk costs one line naming it: its lines are no names (control characters, bytes that are no
// UTF-8), and an empty file is there but names nothing. What names it holds are kept.
TEST_F(SystemNames, AJunkFileSaysSoOnce)
{
    for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
        SCOPED_TRACE(junk.kind);
        writeNames(junk.bytes);
        qvtest::LogCapture log;
        loadSystemNamePool();
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find("Game Data/SystemNames.txt(") , std::string::npos) << log.text();
    }
    writeNames("Vela\nOr\x01rim\n\x89PNG\nHollow\n");
    qvtest::LogCapture log;
    loadSystemNamePool();
    EXPECT_EQ(systemNamePoolSize(), 2u);
    EXPECT_EQ(log.text(), "Game Data/SystemNames.txt(2) error SN002: Skipped 2 line(s) that are not system names\n");
}
TEST_F(SystemNames, ALoadedSystemsNameLeavesThePool)
{
    writeNames("Vela\nOrrim\n");
    loadSystemNamePool();
    noteSystemNameInUse(L"Vela");
    EXPECT_EQ(systemNamePoolSize(), 1u);
    EXPECT_EQ(takeSystemName(), L"Orrim");
}

TEST(BlackBodyColor, RedFallsAndBlueRisesWithTheTemperature)
{
    const struct {
        float kelvin;
        unsigned rgb;
    } cases[] = {
        {1000, 0xFF5600},  {3000, 0xFF9237},  {6500, 0xFEFCF9},  {6600, 0xFEF8FF},
        {10000, 0xF0F0FF}, {29800, 0x9FBFFF}, {90000, 0x9FBFFF},
        {-50, 0xFF3800},   {NAN, 0xFF3800}, // a map's nonsense counts as 0 K, never an undefined conversion
    };
    for (const auto& c : cases)
        EXPECT_EQ(getBlackBodyColor(c.kelvin), 0xFF000000u | c.rgb) << c.kelvin;
}

}
