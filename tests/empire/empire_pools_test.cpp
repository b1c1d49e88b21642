// Empire names and colours from their data files: what each line gives, the error lines, and the draws.
#include "empire/internal/empire_pools.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/junk_files.h"
#include "tests/universe/universe_fixture.h"

namespace qvtest {
namespace {

TEST(EmpireColors, EachLineGivesAColourOrAnErrorLine)
{
    // A bad byte and a bad count are treated differently. A byte that is not two hexadecimal
    // digits costs a warning and the line is kept: a lone F reads as 00, and G1 reads as 01. A
    // line with three or five bytes is an error and gives no colour at all.
    struct Case {
        const char* line;
        uint32_t colour; // 0 with `error`
        // Part of the text expected in the log. An empty string means that no line with an EC0
        // code may appear.
        const char* logged;
    } cases[] = {
        {"FF 80 00 C0", 0xFF8000C0, ""},
        {"ff\t80  00 c0 // a comment", 0xFF8000C0, ""},
        {"\"FF\" \" 80 \" 00 C0", 0xFF8000C0, ""},
        {"FF F 00 C0", 0xFF0000C0, "warning EC002: 'F' is not a two-digit hexadecimal byte"},
        {"FF G1 00 C0", 0xFF0100C0, "warning EC002: 'G1'"},
        {"FF 80 00", 0, "EmpireColors.txt(3) error EC001: A colour is four bytes (alpha, red, green, blue), not 3"},
        {"FF 80 00 C0 11", 0, "EmpireColors.txt(3) error EC001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DataFolder data;
        // A first line for the special empire, then a blank line that is not counted as a colour line.
        data.write("Game Data/EmpireColors.txt", std::string("01 02 03 04\n\n") + c.line + "\n");
        LogCapture log;
        loadEmpireColors();
        // The first colour line is set aside for the special empire, so it must not turn up in the
        // list checked next.
        EXPECT_EQ(firstSpecialEmpireColor(), 0x01020304u);
        // A file without a good colour line still leaves white to draw.
        EXPECT_EQ(getEmpireColorList(), std::vector<uint32_t>{c.colour ? c.colour : 0xFFFFFFFF});
        if (*c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text().find("EC0"), std::string::npos) << log.text();
    }
}

TEST(EmpireColors, AMissingFileLeavesWhiteInEachList)
{
    // The folder is left empty, so the loader finds no colour file in it.
    DataFolder data;
    loadEmpireColors();
    EXPECT_EQ(firstSpecialEmpireColor(), 0xFFFFFFFFu);
    EXPECT_EQ(getEmpireColorList(), std::vector<uint32_t>{0xFFFFFFFF});
    EXPECT_EQ(pickRandomColor(), 0xFFFFFFFFu);
    EXPECT_EQ(pickRandomColor(), 0xFFFFFFFFu) << "an empty pool is filled again, never drawn from empty";
}

TEST(EmpireColors, DrawsUseUpThePoolBeforeRepeating)
{
    DataFolder data;
    // The leading white goes to the special empire, which leaves exactly three colours to draw.
    data.write("Game Data/EmpireColors.txt", "FF FF FF FF\nFF 00 00 01\nFF 00 00 02\nFF 00 00 03\n");
    loadEmpireColors();
    std::set<uint32_t> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.insert(pickRandomColor());
    EXPECT_EQ(drawn, (std::set<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003}));
    // The third draw leaves the pool at 0; it is filled again by the next draw, not as soon as it
    // runs out.
    EXPECT_EQ(getEmpireColorPoolSize(), 0u);
    EXPECT_TRUE(drawn.count(pickRandomColor())) << "the pool is read again once used up";
}

TEST(EmpireColors, TheSpecialEmpireTakesTheFirstLine)
{
    DataFolder data;
    data.write("Game Data/EmpireColors.txt", "FF 11 22 33\nFF 00 00 01\n");
    loadEmpireColors();
    GameEmpires game;
    EXPECT_EQ(getEmpireByID(specialEmpireID)->color, 0xFF112233u);
    // One colour is left after the special empire's line, so the random draw can have just one
    // result.
    EXPECT_EQ(game.add(1, L"One")->color, 0xFF000001u);
}

TEST(EmpireNames, NamesAreDrawnOnceThenTheDashes)
{
    DataFolder data;
    // The comment and the blank line give no names, so the pool holds a single one. The first
    // empire uses it up and the second gets the dashes.
    data.write("Game Data/EmpireNames.txt", "// the pool\nAurora\n\n");
    GameEmpires game; // loads the pool after the special empire is made
    EXPECT_EQ(addEmpire(1)->name, L"Aurora");
    EXPECT_EQ(addEmpire(2)->name, L"---");
    EXPECT_EQ(randomEmpireName(), L"---");
}

TEST(EmpireNames, ReloadingReplacesThePool)
{
    DataFolder data;
    data.write("Game Data/EmpireNames.txt", "Aurora\nBorealis\n");
    loadEmpireNames();
    loadEmpireNames(); // a new game loads them, then the special empires load them again
    std::set<std::wstring> names;
    // Two names and then the dashes make three different results. Had the second load added to the
    // pool, it would hold four names, the third draw would repeat one and the dashes would be
    // missing from the set.
    for (int i = 0; i < 3; ++i)
        names.insert(pickRandomName());
    EXPECT_EQ(names, (std::set<std::wstring>{L"Aurora", L"Borealis", L"---"})) << "no name twice";
}

TEST(EmpireNames, AFileThatNamesNothingSaysSo)
{
    DataFolder data;
    data.write("Game Data/EmpireNames.txt", "// none yet\n\n");
    LogCapture log;
    loadEmpireNames();
    EXPECT_EQ(pickRandomName(), L"---");
    // The whole log is compared, so this must be the one line written.
    EXPECT_EQ(log.text(), "Game Data/EmpireNames.txt(1) error EN001: The file holds no empire names: every empire is "
                          "named \"---\"\n");
}

TEST(EmpireNames, AMissingFileLeavesThePoolEmpty)
{
    DataFolder data;
    loadEmpireNames();
    EXPECT_EQ(pickRandomName(), L"---");
    // The emperor's name does not depend on the empire names: it still has both parts when that
    // pool is empty.
    const std::wstring emperor = randomEmperorName();
    EXPECT_NE(emperor.find(L' '), std::wstring::npos) << "a title and a name";
}


TEST(EmpireNames, AJunkFileSaysSoOnce)
{
    for (const JunkFile& junk : junkFiles()) {
        SCOPED_TRACE(junk.kind);
        DataFolder data;
        data.write("Game Data/EmpireNames.txt", junk.bytes);
        LogCapture log;
        loadEmpireNames();
        // One line for each kind of junk, however many bad lines its bytes hold. ASSERT ends the
        // test at the first kind that fails, and the trace above names it.
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find("Game Data/EmpireNames.txt"), std::string::npos) << log.text();
    }
}
} // namespace
} // namespace qvtest
