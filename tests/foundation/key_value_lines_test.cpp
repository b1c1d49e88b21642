// The shared line loop of the data files: what a walk hands on, nested blocks, and damaged or hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/key_value_lines.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

namespace {

// Writes small data files into a temporary folder, reads them with KeyValueFile and compares what
// a walk hands out. walk() flattens the outer loop and the nested block loop into one string, so a
// single comparison covers order, line numbers, key splitting and block ends. The table test sends
// each case through read() and then through readText(), and both must give the same trace. The
// remaining tests cover files that cannot be read and input that is too long.
class KeyValueLines : public ::testing::Test {
protected:
    void SetUp() override { dir = qvtest::makeTempDir("qvkeyvalue"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        // Binary mode keeps CR LF and zero bytes as given. The temporary stream closes at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir;
};

// Each line as "number:key=value" (keyed) or "number:text" (not keyed); a nested block's lines as "number>...",
// then "end@number" (0 when the file ended first, -1 when another Block header ended it).
std::string walk(KeyValueFile& file)
{
    std::string out;
    const auto show = [&](const char* mark, const KeyValueLine& l) {
        out += std::to_string(l.line) + mark +
               (l.keyed ? toNarrow(l.key) + "=" + toNarrow(l.value) : toNarrow(*l.text)) + " ";
    };
    file.forEachLine([&](const KeyValueLine& l) {
        show(":", l);
        if (l.keyed && l.key == L"Block") {
            const int end = file.forEachBlockLine(L"EndBlock", [&](const KeyValueLine& inner) {
                // Returning false ends the block without using up the header, which the outer loop
                // then receives as an ordinary line: "end@-1" is followed by "3:Block=b".
                if (inner.keyed && inner.key == L"Block")
                    return false;
                show(">", inner);
                return true;
            });
            out += "end@" + std::to_string(end) + " ";
        }
    });
    return out;
}

struct WalkCase {
    const char* name;
    std::string bytes;
    unsigned flags;
    std::string lines;
    std::string log;
};

TEST_F(KeyValueLines, AWalkHandsOnEachKeptLineWithItsNumberAndItsBlocks)
{
    const std::string longLine(dataLineLengthLimit + 1, 'x');
    const std::string longest(dataLineLengthLimit, 'y');
    const unsigned plain = TEXT_TRIM | TEXT_CUT_COMMENTS;
    const WalkCase cases[] = {
        {"keys, text and comments", "// head\nA: 1 // note\n  b : x:y \nEnd\n", plain, "2:A=1 3:b=x:y 4:End ", ""},
        {"CR LF and no line end at the end", "A: 1\r\n\r\nB: 2", plain, "1:A=1 3:B=2 ", ""},
        {"semicolons split without counting", "A: 1; B: 2\nC: 3", plain | TEXT_SEMICOLON_BREAKS,
         "1:A=1 1:B=2 2:C=3 ", ""},
        {"a block up to its end line", "Block: a\nX: 1\nEndBlock\nY: 2\n", plain, "1:Block=a 2>X=1 end@3 4:Y=2 ", ""},
        {"a block the file ends inside", "Y: 0\nBlock: a\nX: 1\n", plain, "1:Y=0 2:Block=a 3>X=1 end@0 ", ""},
        {"a header ends the block before it", "Block: a\nX: 1\nBlock: b\nY: 2\nEndBlock\nZ: 3", plain,
         "1:Block=a 2>X=1 end@-1 3:Block=b 4>Y=2 end@5 6:Z=3 ", ""},
        {"a header last in the file", "Block: a\nBlock: b", plain, "1:Block=a end@-1 2:Block=b end@0 ", ""},
        // Past the first 32 bytes, where a zero byte would make the file read as UTF-16.
        {"a NUL byte is text", "// a head longer than 32 bytes\nA: 1\nB: x" + std::string(1, '\0') + "y\n", plain,
         "2:A=1 3:B=x" + std::string(1, '\0') + "y ", ""},
        {"over-long lines are passed over once", "A: 1\n" + longLine + "\n" + longest + "\nB: " + longLine + "\nC: 2",
         plain, "1:A=1 3:" + longest + " 5:C=2 ",
         "f.txt(2) error Ln001: Skipped 2 line(s) longer than 4096 characters\n"},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("f.txt", c.bytes);
        qvtest::LogCapture log;
        KeyValueFile file;
        ASSERT_TRUE(file.read(path, c.flags));
        std::string logged = log.text();
        // Cuts off whatever precedes the file name, such as the temporary folder, which differs
        // between runs. Without a match the log stays whole, so an unexpected message still fails
        // against an empty expectation.
        const size_t head = logged.find("f.txt(");
        if (head != std::string::npos)
            logged.erase(0, head);
        EXPECT_EQ(logged, c.log);
        EXPECT_EQ(walk(file), c.lines);
        EXPECT_EQ(walk(file), c.lines) << "a second walk starts at the first line";

        KeyValueFile inMemory;
        inMemory.readText("f.txt", toWide(c.bytes), c.flags);
        EXPECT_EQ(walk(inMemory), c.lines) << "text in memory reads alike";
    }
}

TEST_F(KeyValueLines, MissingAndOversizedFilesGiveNoLines)
{
    KeyValueFile file;
    EXPECT_FALSE(file.read((dir / "none.txt").string()));
    // The file holds 2000 bytes against a size limit of 1000, so it is refused as a whole, not cut
    // short.
    EXPECT_FALSE(file.read(write("big.txt", std::string(2000, 'a')), TEXT_TRIM, 1000));
    EXPECT_EQ(walk(file), "");
}

// A file of one endless line (no line ends at all) is passed over in one step, not split or copied per line.
TEST_F(KeyValueLines, AHugeFileOfOneLineIsOneSkippedLine)
{
    qvtest::LogCapture log;
    KeyValueFile file;
    ASSERT_TRUE(file.read(write("huge.txt", std::string(size_t(8) << 20, 'k'))));
    EXPECT_EQ(walk(file), "");
    EXPECT_NE(log.text().find("huge.txt(1) error Ln001: Skipped 1 line(s) longer than 4096 characters\n"),
              std::string::npos)
        << log.text();
}

}
