// config.cfg: parsing rules, canonical writing, the changed flag, and the engine-file and path forms.
#include <gtest/gtest.h>

#include <irrlicht/IReadFile.h>
#include <irrlicht/IWriteFile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "foundation/config_file.h"
#include "tests/support/temp_home.h"

namespace {

// Engine files over a string: what the null device's file system hands the configuration.
class StringReadFile : public irr::io::IReadFile {
public:
    explicit StringReadFile(std::string text) : bytes(std::move(text)) {}
    irr::s32 read(void* buffer, irr::u32 size) override
    {
        // Hands out at most 5 bytes per call, so the reader must loop.
        const size_t n = std::min<size_t>({size, bytes.size() - pos, 5});
        // A text of 12 bytes comes out as 5, 5 and 2; the next call copies nothing and returns 0,
        // which marks the end.
        std::memcpy(buffer, bytes.data() + pos, n);
        pos += n;
        return irr::s32(n);
    }
    bool seek(long to, bool relative) override
    {
        pos = size_t(relative ? long(pos) + to : to);
        return true;
    }
    long getSize() const override { return long(bytes.size()); }
    long getPos() const override { return long(pos); }
    const irr::io::path& getFileName() const override { return name; }

private:
    std::string bytes;
    size_t pos = 0;
    irr::io::path name = "config.cfg";
};

// Collects what is written in a string the test can compare. With a small capacity it acts like a
// disk that fills up: the bytes that fit are kept and the count returned is short.
class StringWriteFile : public irr::io::IWriteFile {
public:
    // The default is the largest size_t, so in practice nothing is cut.
    explicit StringWriteFile(size_t capacity = size_t(-1)) : room(capacity) {}
    irr::s32 write(const void* buffer, irr::u32 size) override
    {
        // bytes never grows past room, so the subtraction can't wrap. With room for 4, a first
        // write of 5 bytes stores 4 and returns 4, and later writes return 0.
        const size_t n = std::min<size_t>(size, room - bytes.size());
        bytes.append(static_cast<const char*>(buffer), n);
        return irr::s32(n);
    }
    // Seeking is refused, so the text can only be built from front to back.
    bool seek(long, bool) override { return false; }
    long getPos() const override { return long(bytes.size()); }
    const irr::io::path& getFileName() const override { return name; }

    std::string bytes;

private:
    size_t room; // a full disk after this many bytes
    irr::io::path name = "config.cfg";
};

// The engine file dies when this returns, so the ConfigFile must have taken over the text by then
// and can't rely on the file later.
ConfigFile readText(const std::string& text)
{
    StringReadFile file(text);
    return ConfigFile::read(&file);
}

// Takes the configuration by non-const reference because a successful write clears its changed
// flag. Tests that only need the text call format() instead, which leaves the flag alone.
std::string written(ConfigFile& config)
{
    StringWriteFile file;
    EXPECT_TRUE(config.write(&file));
    return file.bytes;
}

}

TEST(ConfigFile, CanonicalFileRoundTripsByteForByte)
{
    // Canonical means CR LF line ends, blanks around '=', keys in byte order (Zoom before
    // bFakeRotation) and an empty line after each section. The second [Graphics] must stay a
    // section of its own instead of being merged into the first.
    const std::string canonical = "[Graphics]\r\n"
                                  "Zoom = 1.5\r\n"
                                  "bFakeRotation = 0\r\n"
                                  "fAutosaveInterval = 300\r\n"
                                  "\r\n"
                                  "[Multiplayer]\r\n"
                                  "sNickname = Pilot 7\r\n"
                                  "\r\n"
                                  "[Graphics]\r\n"
                                  "iWidth = 800\r\n"
                                  "\r\n";
    ConfigFile config = readText(canonical);
    // Reading alone doesn't count as a change.
    EXPECT_FALSE(config.changed());
    EXPECT_EQ(written(config), canonical);
}

// One row: a label for failure messages, the file's text, and the complete text format() must give
// for it.
struct ParseCase {
    const char* what;
    const char* input;
    const char* output;
};
// The test framework finds this by argument type and prints the label instead of the raw struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class ConfigParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ConfigParse, WritesWhatTheRulesKeep)
{
    ConfigFile config = readText(GetParam().input);
    EXPECT_EQ(config.format(), GetParam().output) << GetParam().what;
}

// Dropped lines vanish without a trace in the output, yet a section left without keys is still
// written, as the row with the emptied value shows. In the "//[S]" row the header is a comment, so
// k has no section and goes too, leaving empty text. Test names may hold only letters, digits and
// underscores, so the rows are named by index and the label is printed separately.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigParse,
    ::testing::Values(
        ParseCase{"key before any section", "early = 1\n[S]\nk = v\n", "[S]\r\nk = v\r\n\r\n"},
        ParseCase{"'=' first or last", "[S]\n=value\nkey=\nk=v\n", "[S]\r\nk = v\r\n\r\n"},
        ParseCase{"two-character lines, even a bracket pair", "[S]\nab\n[]\nk=v\n", "[S]\r\nk = v\r\n\r\n"},
        ParseCase{"comment after the value", "[S]\nkey = some value  // why\n", "[S]\r\nkey = some value\r\n\r\n"},
        ParseCase{"a value emptied by its comment", "[S]\nkey = // nothing\n", "[S]\r\n\r\n"},
        ParseCase{"'=' inside the value", "[S]\nurl = a=b=c\n", "[S]\r\nurl = a=b=c\r\n\r\n"},
        ParseCase{"repeated key keeps the later value", "[S]\nk = 1\nk = 2\n", "[S]\r\nk = 2\r\n\r\n"},
        ParseCase{"byte order, capitals first", "[S]\nfAutosaveInterval=1\nbFakeRotation=2\nalpha=3\nZeta=4\n",
                  "[S]\r\nZeta = 4\r\nalpha = 3\r\nbFakeRotation = 2\r\nfAutosaveInterval = 1\r\n\r\n"},
        ParseCase{"blanks, tabs and CR trimmed", "\t[S] \r\n \t k\t=\tv \r\n", "[S]\r\nk = v\r\n\r\n"},
        ParseCase{"section name kept as written", "[ a b ]\nk=v\n", "[ a b ]\r\nk = v\r\n\r\n"},
        ParseCase{"commented-out section", "//[S]\nk=v\n", ""},
        ParseCase{"no newline at the end", "[S]\nk=v", "[S]\r\nk = v\r\n\r\n"}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(ConfigFile, DuplicateSectionsAreKeptAndTheFirstAnswers)
{
    ConfigFile config = readText("[A]\nk = first\n[A]\nk = second\n");
    EXPECT_EQ(config.get("A", "k", "", false), "first");
    // set follows the same rule as get: an existing key is changed, and a new one added, in the
    // first [A]; the second keeps its own k.
    config.set("A", "k", "changed");
    config.set("A", "n", "new");
    EXPECT_EQ(config.format(), "[A]\r\nk = changed\r\nn = new\r\n\r\n[A]\r\nk = second\r\n\r\n");
}

// With the last argument false the default is only returned, whether the key or the whole section
// is absent.
TEST(ConfigFile, GetWithoutAddLeavesTheFileUnchanged)
{
    ConfigFile config = readText("[S]\nk = v\n");
    EXPECT_EQ(config.get("S", "k", "d", false), "v");
    EXPECT_EQ(config.get("S", "missing", "d", false), "d");
    EXPECT_EQ(config.get("Missing", "k", "d", false), "d");
    EXPECT_FALSE(config.changed());
    EXPECT_EQ(config.format(), "[S]\r\nk = v\r\n\r\n");
}

TEST(ConfigFile, GetWithAddStoresTheDefaultInANewSectionAtTheEnd)
{
    ConfigFile config = readText("[S]\nk = v\n");
    EXPECT_EQ(config.get("S", "k", "d", true), "v");
    EXPECT_FALSE(config.changed()) << "a present key changes nothing";
    EXPECT_EQ(config.get("New", "iPort", "2357", true), "2357");
    EXPECT_TRUE(config.changed());
    // A different default is passed here, so "2357" can only come from the value stored by the
    // call before.
    EXPECT_EQ(config.get("New", "iPort", "other", false), "2357");
    EXPECT_EQ(written(config), "[S]\r\nk = v\r\n\r\n[New]\r\niPort = 2357\r\n\r\n");
    EXPECT_FALSE(config.changed()) << "a write clears the flag";
}

TEST(ConfigFile, WriteWithoutAFileOrWithAShortWriteKeepsTheChangedFlag)
{
    ConfigFile config;
    config.set("S", "k", "v");
    EXPECT_FALSE(config.write(nullptr));
    EXPECT_TRUE(config.changed());
    // The full text is 14 bytes, so a file with room for 4 makes the write come up short.
    StringWriteFile full(4);
    EXPECT_FALSE(config.write(&full));
    EXPECT_TRUE(config.changed()) << "a failed write must not be taken for a saved file";
}

TEST(ConfigFile, EmptyOrClearedConfigurationWritesAnEmptyFile)
{
    // Reading from a null file gives an empty configuration, and writing that counts as a success.
    ConfigFile none = ConfigFile::read(nullptr);
    EXPECT_EQ(written(none), "");
    ConfigFile config = readText("[S]\nk = v\n");
    config.clear();
    EXPECT_EQ(config.get("S", "k", "gone", false), "gone");
    EXPECT_EQ(written(config), "");
}

TEST(ConfigFile, PathFormsReplaceTheFileWhole)
{
    const auto dir = qvtest::makeTempDir("qvconfig");
    const std::string path = (dir / "config.cfg").string();
    ConfigFile missing;
    EXPECT_EQ(ConfigFile::readPath(path, missing), FileProblem::missing);

    {
        // The inner scope closes the stream, so the bytes are on disk before readPath opens the
        // file. The old text is 48 bytes and the new one 14: overwriting in place without
        // truncation would leave a tail of the old.
        std::ofstream old(path, std::ios::binary);
        old << "[Old]\nlong_key_that_will_go = with a long value\n";
    }
    ConfigFile config;
    ASSERT_EQ(ConfigFile::readPath(path, config), FileProblem::none);
    config.clear();
    config.set("S", "k", "v");
    ASSERT_TRUE(config.writePath(path));
    EXPECT_FALSE(config.changed());

    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[S]\r\nk = v\r\n\r\n");
    // The finished file must stand alone, with no temporary one left beside it.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The parent folder doesn't exist, so the write must report failure.
    EXPECT_FALSE(config.writePath((dir / "no such folder" / "config.cfg").string()));
    std::filesystem::remove_all(dir);
}

// An editor may save the file as UTF-16 (either byte order, with or without a mark); its settings must survive.
TEST(ConfigFile, Utf16FilesReadLikeUtf8)
{
    const auto dir = qvtest::makeTempDir("qvconfig");
    const std::string path = (dir / "config.cfg").string();
    const std::u16string text = u"[Graphics]\r\nresolution = 800x600\r\n[Multiplayer]\r\nsNickname = Zo\u00eb\r\n";
    for (const bool bigEndian : {false, true}) {
        for (const bool mark : {false, true}) {
            std::string bytes;
            // The mark is U+FEFF in the file's own byte order: FE FF for big endian, FF FE for
            // little endian.
            if (mark)
                bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
            for (const char16_t unit : text) {
                // Splits each unit into its two bytes; 'Z' is 0x005A, so low is 5A and high is 00.
                // The name's last letter, 0x00EB, has to come back as the two UTF-8 bytes C3 AB.
                const char low = char(unit & 0xFF), high = char(unit >> 8);
                bytes += bigEndian ? std::string{high, low} : std::string{low, high};
            }
            // The temporary stream closes at the end of this statement, before the file is read,
            // and opening it truncates the file of the previous round.
            std::ofstream(path, std::ios::binary) << bytes;
            ConfigFile config;
            ASSERT_EQ(ConfigFile::readPath(path, config), FileProblem::none);
            EXPECT_EQ(config.get("Graphics", "resolution", "", false), "800x600") << bigEndian << mark;
            EXPECT_EQ(config.get("Multiplayer", "sNickname", "", false), "Zo\xC3\xAB") << "kept as UTF-8";
        }
    }
    std::filesystem::remove_all(dir);
}

// A named pipe or a folder under the name would block or fail the read: it is reported, not read, and the caller
// learns that something stands there that must not be overwritten.
TEST(ConfigFile, OnlyARegularFileIsRead)
{
    const auto dir = qvtest::makeTempDir("qvconfig");
    const std::string pipe = (dir / "pipe.cfg").string();
    // Nobody opens this pipe for writing, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ConfigFile config;
    EXPECT_EQ(ConfigFile::readPath(pipe, config), FileProblem::notRegular);
    EXPECT_EQ(ConfigFile::readPath(dir.string(), config), FileProblem::notRegular);
    std::filesystem::remove_all(dir);
}

// A section of very many keys reads in near linear time (each key used to be shifted into its sorted place); the
// figures are in the config benchmark. Here: the keys all arrive, sorted, with the later of repeated keys.
TEST(ConfigFile, ManyKeysInOneSectionAllArriveInOrder)
{
    std::string text = "[Big]\n";
    const int count = 20000;
    // Counts down from k19999 to k0, so the keys arrive far from the order they must end up in.
    for (int i = count; i-- > 0;)
        text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // Repeats a key that was read long before; its value must change without adding another line.
    text += "k7 = seven\n";
    ConfigFile config = readText(text);
    EXPECT_EQ(config.get("Big", "k0", "", false), "0");
    EXPECT_EQ(config.get("Big", "k19999", "", false), "19999");
    EXPECT_EQ(config.get("Big", "k7", "", false), "seven");
    const std::string written = config.format();
    // One header line, 20000 keys and the closing empty line: count + 2. A lost key or a doubled
    // k7 would change the figure.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), count + 2);
    EXPECT_LT(written.find("k0 = 0"), written.find("k1 = 1"));
}
