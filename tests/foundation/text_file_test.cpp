// Data-file line readers: encodings, comments, trimming and line numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/text_file.h"
#include "tests/support/temp_home.h"

namespace {

// Writes files with exact bytes into a temporary folder and reads them back through the wide,
// narrow and numbered line readers. SetUp makes the folder before a test's body and TearDown
// removes it with its contents, so tests do not see one another's files. The encoding cases all
// come from one wide sample, which must give the same lines whatever bytes carried it. The wide
// and narrow readers trim, drop blank lines and cut comments unasked, while the numbered reader
// does so by flag bits.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = qvtest::makeTempDir("qvtext"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        // Binary mode keeps line ends as given. The unnamed stream is destroyed at the end of the
        // statement, so the bytes are in the file before a reader opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The text as UTF-16 bytes in the given order, with or without byte-order mark.
    static std::string utf16(const std::wstring& text, bool bigEndian, bool mark)
    {
        std::u16string units = toUtf16(text);
        // The mark goes in as an ordinary unit, so the loop below gives it the same byte order as
        // the text: FF FE or FE FF.
        if (mark)
            units.insert(units.begin(), u'\xFEFF');
        std::string bytes;
        for (char16_t u : units) {
            // For 'a', 0x0061, the low byte is 61 and the high byte 00; little-endian text gets 61
            // 00 and big-endian 00 61.
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            bytes += bigEndian ? hi : lo;
            bytes += bigEndian ? lo : hi;
        }
        return bytes;
    }

    std::filesystem::path dir;
};

// Mixes both line ends, a comment, outer blanks and characters beyond ASCII. The second line is
// blank and dropped but still counted, so the third kept line is number 4. A hash does not start a
// comment.
const std::wstring sample = L"a: 1 // note\r\n\r\n  b: 2  \r\n#c: caf\u00e9 \u4e2d\U0001F680\n";
const std::vector<std::wstring> sampleLines = {L"a: 1", L"b: 2", L"#c: caf\u00e9 \u4e2d\U0001F680"};

TEST_F(TextFileTest, EveryEncodingReadsAlike)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf8", toNarrow(sample)},
        {"utf8 with mark", "\xEF\xBB\xBF" + toNarrow(sample)},
        {"utf16le with mark", utf16(sample, false, true)},
        {"utf16be with mark", utf16(sample, true, true)},
        {"utf16le without mark", utf16(sample, false, false)},
        {"utf16be without mark", utf16(sample, true, false)},
    };
    for (const auto& c : cases) {
        const std::string path = write("f.txt", c.bytes);
        std::vector<std::wstring> wide;
        ASSERT_TRUE(readTextLinesWide(path, wide)) << c.name;
        EXPECT_EQ(wide, sampleLines) << c.name;
        std::vector<std::string> narrow;
        ASSERT_TRUE(readTextLines(path, narrow)) << c.name;
        ASSERT_EQ(narrow.size(), sampleLines.size()) << c.name;
        EXPECT_EQ(narrow[2], toNarrow(sampleLines[2])) << c.name << ": narrow lines are UTF-8";
        std::vector<NumberedLine> numbered;
        ASSERT_TRUE(readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, numbered)) << c.name;
        ASSERT_EQ(numbered.size(), 3u) << c.name;
        EXPECT_EQ(numbered[2].text, sampleLines[2]) << c.name;
        EXPECT_EQ(numbered[2].line, 4) << c.name;
    }
}

TEST_F(TextFileTest, BytesThatAreNotUtf8ReadAsLatin1)
{
    const std::string path = write("latin.txt", "x\xE9y\n");
    std::vector<std::wstring> wide;
    ASSERT_TRUE(readTextLinesWide(path, wide));
    EXPECT_EQ(wide, std::vector<std::wstring>{L"x\u00e9y"});
    std::vector<std::string> narrow;
    ASSERT_TRUE(readTextLines(path, narrow));
    // The lone E9 byte is taken as U+00E9 and written out again as C3 A9: narrow lines are UTF-8
    // even when the file was not.
    EXPECT_EQ(narrow, std::vector<std::string>{"x\xC3\xA9y"});
}

TEST_F(TextFileTest, LongLinesAndCharactersAcrossOldChunkEdgesComeOutWhole)
{
    std::string longLine(1023, 'x');
    longLine += "\xC3\xA9"; // a two-byte character across byte 1024
    longLine += std::string(2000, 'y');
    std::vector<std::wstring> wide;
    ASSERT_TRUE(readTextLinesWide(write("long.txt", "first\n" + longLine + "\nlast"), wide));
    ASSERT_EQ(wide.size(), 3u);
    // If the two-byte character were decoded in halves, it would come out as two Latin-1
    // characters and this comparison would fail.
    EXPECT_EQ(wide[1], toWide(longLine));
    EXPECT_EQ(wide[2], L"last") << "the last line needs no line end";
}

TEST_F(TextFileTest, FailuresLeaveTheOutputAlone)
{
    const std::vector<std::wstring> before = {L"kept"};
    // A one-byte file counts as a failure just like an empty or missing one, and a folder must not
    // pass as readable.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", (dir / "missing.txt").string()},
        {"one byte", write("short.txt", "a")},
        {"empty", write("empty.txt", "")},
        {"folder", dir.string()},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> lines = before;
        EXPECT_FALSE(readTextLinesWide(c.path, lines)) << c.name;
        EXPECT_EQ(lines, before) << c.name;
        std::vector<NumberedLine> numbered = {{L"kept", 7}};
        EXPECT_FALSE(readTextLinesNumbered(c.path, 3, numbered)) << c.name;
        EXPECT_EQ(numbered.size(), 1u) << c.name;
    }
}

TEST_F(TextFileTest, FilesOverTheSizeBoundAreRefused)
{
    const std::string body = "k: v\n" + std::string(58, '.') + "\n"; // 64 bytes
    const std::string path = write("bound.txt", body);
    std::vector<std::string> lines = {"kept"};
    EXPECT_TRUE(readTextLines(path, lines, 64)) << "a file of exactly the bound is read";
    EXPECT_EQ(lines.front(), "k: v");
    const std::string over = write("over.txt", body + "x");
    // The successful read above replaced the content, so the marker is set again before the
    // refused one.
    lines = {"kept"};
    EXPECT_FALSE(readTextLines(over, lines, 64));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    std::vector<NumberedLine> numbered;
    EXPECT_FALSE(readTextLinesNumbered(over, TEXT_TRIM, numbered, 64));
    // A device has no size to ask: its bytes are counted, so one without end stops at the bound.
    std::vector<std::wstring> wide;
    // The path ties this case to Unix-like systems. Without the bound of 65536 bytes the read
    // would have no end.
    EXPECT_FALSE(readTextLinesWide("/dev/zero", wide, 1 << 16));
}

TEST_F(TextFileTest, OddUtf16SizeLosesTheLastByteOrIsRefused)
{
    // The mark and five units make 12 bytes and the extra one 13. By default the odd byte is
    // dropped and "cd" stays whole.
    const std::string path = write("odd.txt", utf16(L"ab\ncd", false, true) + "z");
    std::vector<NumberedLine> lines;
    ASSERT_TRUE(readTextLinesNumbered(path, TEXT_TRIM, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, L"cd");
    EXPECT_FALSE(readTextLinesNumbered(path, TEXT_TRIM | TEXT_REFUSE_ODD_UTF16, lines));
    // The two lines from the read before are still there: a refusal does not touch the output.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(TextFileTest, FileNameFallsBackToAnyCase)
{
    // On a file system that tells case apart, the lower-case name below does not exist, so the
    // reader has to search for it.
    write("Settings.TXT", "k: v\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(readTextLines((dir / "settings.txt").string(), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"k: v"});
}

// The flags are plain bits here: 1 trims and drops blank lines, 2 cuts comments but needs 1 to
// act, 4 splits at semicolons. Line numbers start at 1.
struct NumberedCase {
    const char* name;
    const wchar_t* text;
    unsigned flags;
    std::vector<NumberedLine> expected;
};

TEST_F(TextFileTest, NumberedLinesFollowTheFlags)
{
    const NumberedCase cases[] = {
        {"LF", L"x\n\ny", 3, {{L"x", 1}, {L"y", 3}}},
        {"CR LF", L"x\r\n\r\ny", 3, {{L"x", 1}, {L"y", 3}}},
        {"CR alone", L"x\r\ry\rz", 3, {{L"x", 1}, {L"y", 3}, {L"z", 4}}},
        {"comment lines count", L"// head\nx // tail\n  \n\ty\t", 3, {{L"x", 2}, {L"y", 4}}},
        {"no trim keeps blanks and comments", L" x // c \n   \ny", 0, {{L" x // c ", 1}, {L"   ", 2}, {L"y", 3}}},
        {"comments need the trim flag", L"x // c", 2, {{L"x // c", 1}}},
        {"semicolons split without counting", L"a;b ; c\nd", 7, {{L"a", 1}, {L"b", 1}, {L"c", 1}, {L"d", 2}}},
        {"semicolons are text without flag 4", L"a;b\n;c", 3, {{L"a;b", 1}, {L";c", 2}}},
        {"comment inside quotes still cuts", L"k: \"http://x\"", 3, {{L"k: \"http:", 1}}},
    };
    for (const auto& c : cases) {
        const std::string path = write("n.txt", toNarrow(c.text));
        // The stale entry must be gone afterwards: a successful read replaces the output instead
        // of adding to it.
        std::vector<NumberedLine> lines = {{L"stale", 9}};
        ASSERT_TRUE(readTextLinesNumbered(path, c.flags, lines)) << c.name;
        ASSERT_EQ(lines.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.expected[i].text) << c.name << " line " << i;
            EXPECT_EQ(lines[i].line, c.expected[i].line) << c.name << " line " << i;
        }
    }
}

}
