// The save-file container and its encodings: names, header checks, commits, byte-exact encodings and the errors
// that damaged files raise.
#include <gtest/gtest.h>

#include "foundation/common_strings.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before the function returns. An existing file is emptied first.
void putFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// The result is 8 bytes long: the four characters, then the version in the machine's byte order.
// Version 52 gives "$qvs" 34 00 00 00 on a little-endian machine, which the byte tables below
// expect.
std::string header(int32_t version)
{
    std::string h = "$qvs";
    h.append(reinterpret_cast<const char*>(&version), 4);
    return h;
}

class SaveFileTest : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return (home.path() / name).string(); }

    // A file "name.qvs" with a version header and `payload` after it.
    std::string craft(const std::string& payload, int32_t version = saveFileCurrentVersion)
    {
        // The bytes go straight into the file without a SaveFileWriter, so a test can build
        // versions and damage that the writer would not produce. The name is returned without its
        // extension because the reader adds it. Each call overwrites the previous crafted file.
        putFile(at("crafted.qvs"), header(version) + payload);
        return at("crafted");
    }

    // What `writeSome` writes after the header.
    std::string payloadOf(const std::function<void(SaveFileWriter&)>& writeSome)
    {
        // The final file exists only after the commit, so the commit must come before the bytes
        // are read back. The 8 bytes cut off are the header.
        SaveFileWriter out(at("payload"));
        writeSome(out);
        EXPECT_TRUE(out.commit());
        return fileBytes(at("payload.qvs")).substr(8);
    }

    // The code of the SaveFileError that `readSome` raises on `payload`, 0 when none.
    int32_t errorReading(const std::string& payload, const std::function<void(SaveFileReader&)>& readSome,
                         int32_t version = saveFileCurrentVersion)
    {
        // The reader is built inside the try, so an error in the header is reported just like one
        // raised by readSome. Other exception types are not caught and fail the test.
        try {
            SaveFileReader in(craft(payload, version));
            readSome(in);
        } catch (const SaveFileError& e) {
            return e.code;
        }
        return 0;
    }

    qvtest::TempHome home;
};

// --- names and header ---

TEST_F(SaveFileTest, NamesGetOneQvsExtension)
{
    // One trailing extension is recognised in any case and rewritten in lower case, while the stem
    // keeps its case. A second extension stays, as in b.qvs.qvs, and "qvs" without a dot counts as
    // a stem.
    const struct {
        std::string given, file;
    } cases[] = {
        {"game", "game.qvs"}, {"game.qvs", "game.qvs"}, {"GAME.QVS", "GAME.qvs"}, {"x.QvS", "x.qvs"},
        {"a.qvs", "a.qvs"},   {"qvs", "qvs.qvs"},       {"b.qvs.qvs", "b.qvs.qvs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        SaveFileWriter out(at(c.given));
        EXPECT_EQ(out.finalPath(), at(c.file)) << c.given;
        EXPECT_EQ(out.tempPath(), at(c.file) + ".tmp") << c.given;
        EXPECT_TRUE(out.commit());
        EXPECT_TRUE(fs::exists(at(c.file))) << c.given;
        // The reader must complete the given name by the same rule as the writer, or a save could
        // not be found under the name it was stored with.
        EXPECT_EQ(SaveFileReader(at(c.given)).version(), saveFileCurrentVersion) << c.given;
    }
}

TEST_F(SaveFileTest, UnusableNamesRaiseCode3)
{
    // In each of these names nothing is left once the folder and the extension are taken away.
    // Both kinds of slash end the folder part.
    for (const std::string name : {"", ".qvs", ".QVS", "Saves/", "Saves\\", "Saves/.qvs"}) {
        SCOPED_TRACE("name '" + name + "'");
        try {
            SaveFileWriter out(name);
            ADD_FAILURE() << "writer accepted '" << name << "'";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, 3) << name;
            EXPECT_STREQ(e.message, "No file name specified");
        }
        // The braces matter: with parentheses this statement would declare a variable called name
        // instead of opening the file.
        EXPECT_THROW(SaveFileReader{name}, SaveFileError) << name;
    }
    // A folder in front is accepted as long as a file name follows it.
    fs::create_directory(at("Saves"));
    SaveFileWriter inFolder(at("Saves/x"));
    EXPECT_TRUE(inFolder.commit());
    EXPECT_TRUE(fs::exists(at("Saves/x.qvs")));
}

TEST_F(SaveFileTest, DamagedHeadersRaiseTheirErrors)
{
    // The rows follow the order of the checks: the four leading characters must be there, then
    // match exactly including case, then the version must be complete, then lie in the accepted
    // range. The version is signed, so -1 counts as too old and not as very new.
    const struct {
        std::string bytes;
        int32_t code;
        const char* message;
    } cases[] = {
        {"", 4, "Unexpected EOF"},
        {"$qv", 4, "Unexpected EOF"},
        {"$qvS" + header(52).substr(4), 5, "Not a Quorvane save file"},
        {"#qvs" + header(52).substr(4), 5, "Not a Quorvane save file"},
        {header(52).substr(0, 6), 4, "Unexpected EOF"},
        {header(53), 7, "Save file was created in a newer version of Quorvane"},
        {header(6), 7, "Save file was created in an older version of Quorvane, and can no longer be loaded"},
        {header(-1), 7, "Save file was created in an older version of Quorvane, and can no longer be loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        putFile(at("bad.qvs"), c.bytes);
        try {
            SaveFileReader in(at("bad"));
            ADD_FAILURE() << "opened " << c.message;
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, c.code) << c.message;
            EXPECT_STREQ(e.message, c.message);
        }
    }
}

TEST_F(SaveFileTest, MissingFilesAndFoldersCannotBeOpened)
{
    // On Linux a folder can be opened for reading without an error, and only reading from it
    // fails. It still has to report the same error as an absent file, not an unexpected end.
    fs::create_directory(at("folder.qvs"));
    for (const char* name : {"absent", "folder"}) {
        SCOPED_TRACE(name);
        try {
            SaveFileReader in(at(name));
            ADD_FAILURE() << name;
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, 2) << name;
            EXPECT_STREQ(e.message, "Error opening file");
        }
    }
    // The writer does not create missing folders; it raises its error as soon as it is built.
    EXPECT_THROW(SaveFileWriter(at("nofolder/x")), SaveFileError);
}

TEST_F(SaveFileTest, OldestAndNewestVersionsOpen)
{
    // Versions 7 and 52 are the two ends of the accepted range; 6 and 53 are refused above.
    // Opening leaves the reader right behind the 8 header bytes.
    for (int32_t v : {7, 31, 52}) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        putFile(at("v.qvs"), header(v));
        SaveFileReader in(at("v"));
        EXPECT_EQ(in.version(), v);
        EXPECT_EQ(in.position(), 8u);
    }
}

// --- descriptions ---

TEST_F(SaveFileTest, DescriptionJoinsEmpireAndDate)
{
    SaveFileWriter out(at("terra"));
    out.writeDescription(L"Terra", L"01/02/2024 10:30:00");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(describeSaveFile(at("terra.qvs")), L"Terra - 01/02/2024 10:30:00");
}

TEST_F(SaveFileTest, FilesBeforeVersion11AreOldSaves)
{
    // In a version 10 file the bytes after the header belong to whatever is read next, so reading
    // the description must not consume them.
    SaveFileReader in(craft("\x01\x00\x00\x00"s, 10));
    EXPECT_EQ(in.readDescription(), L"Old save");
    EXPECT_EQ(in.position(), 8u) << "an old file has no description bytes";
}

TEST_F(SaveFileTest, DescribeReportsWhyAFileCannotBeLoaded)
{
    // describeSaveFile returns a text where the reader would raise an error, so a list of saves
    // can show damaged files too. A version error gets one short text of its own, while the other
    // errors pass on their message. In cut.qvs the description announces 5 characters and only 3
    // follow.
    putFile(at("new.qvs"), header(53));
    putFile(at("cut.qvs"), header(52) + "\x05\x00\x00Ter"s);
    EXPECT_EQ(describeSaveFile(at("new.qvs")), L"Unsupported save version");
    EXPECT_EQ(describeSaveFile(at("absent.qvs")), L"Error opening file");
    EXPECT_EQ(describeSaveFile(at("cut.qvs")), L"Unexpected EOF");
}

// --- commit ---

TEST_F(SaveFileTest, CommitReplacesTheOldSaveOnlyAtTheEnd)
{
    putFile(at("game.qvs"), "old save");
    {
        SaveFileWriter out(at("game"));
        // 1234 is 0x04D2, so the committed file must hold D2 04 00 00 after the header, lowest
        // byte first.
        out.write(uint32_t(1234));
        EXPECT_EQ(fileBytes(at("game.qvs")), "old save") << "the final file is untouched while writing";
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(fileBytes(at("game.qvs")), header(52) + "\xD2\x04\x00\x00"s);
    EXPECT_FALSE(fs::exists(at("game.qvs.tmp")));
}

// An abandoned save leaves the old file and no half-written temporary file behind.
TEST_F(SaveFileTest, SaveWithoutCommitLeavesTheOldFileAndNoTemporary)
{
    putFile(at("game.qvs"), "old save");
    {
        // The writer goes out of scope without a commit, and its destructor has to remove the
        // temporary file.
        SaveFileWriter out(at("game"));
        out.write(uint32_t(1234));
    }
    EXPECT_EQ(fileBytes(at("game.qvs")), "old save");
    EXPECT_FALSE(fs::exists(at("game.qvs.tmp")));
}

TEST_F(SaveFileTest, FailedCommitKeepsTheOldSave)
{
    putFile(at("game.qvs"), "old save");
    SaveFileWriter out(at("game"));
    // The open file can still be written after its name is gone, so the failure shows up only when
    // the commit renames it.
    fs::remove(out.tempPath()); // the rename now has nothing to move
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(fileBytes(at("game.qvs")), "old save");
    // A second commit must report failure and not try the rename again.
    EXPECT_FALSE(out.commit()) << "a writer commits once";
}

// A full disk (here: a file-size limit) must never pass for a finished save: the failing write throws, a failing
// last flush makes the commit fail, and the old save survives both.
TEST_F(SaveFileTest, FailedWritesNeverReplaceTheOldSave)
{
    putFile(at("game.qvs"), "old save");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit sends SIGXFSZ, which would end the test program. When it is ignored, the
    // write fails with an error that the writer can see.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. Lowering the hard limit as well could not be undone by an
    // unprivileged process.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    int32_t code = 0;
    try {
        SaveFileWriter out(at("game"));
        const std::string block(200000, 'x');
        // 200000 bytes are far beyond the limit of 1000, so this write has to reach the file and
        // fail there, not wait for a commit.
        out.write(block.data(), block.size());
    } catch (const SaveFileError& e) {
        code = e.code;
    }
    // This starts as true so that only a commit that really reports failure can satisfy the check
    // below.
    bool committed = true;
    {
        SaveFileWriter out(at("game"));
        const std::string block(5000, 'y'); // stays in the buffer until the commit flushes it
        out.write(block.data(), block.size());
        committed = out.commit();
    }
    // The limit applies to the whole process, so it is lifted before the expectations, which may
    // have to write output, and before the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(code, 2);
    EXPECT_FALSE(committed);
    EXPECT_EQ(fileBytes(at("game.qvs")), "old save");
}

// The final name must hold a whole save at every moment: a commit that deleted the old file before renaming would
// leave a gap that a reader on another thread can fall into.
TEST_F(SaveFileTest, FinalFileNeverGoesMissingDuringCommits)
{
    // The file must exist before the watcher starts, or its first attempts would count as missing.
    putFile(at("auto.qvs"), header(52));
    std::atomic<bool> done{false};
    std::atomic<int> missing{0}, opened{0};
    qvtest::TestThread watcher([&] {
        while (!done.load()) {
            // A plain open is enough, as the question is only whether the name exists at this
            // moment. Each descriptor is closed at once so that the loop does not run out of them.
            const int fd = ::open(at("auto.qvs").c_str(), O_RDONLY);
            if (fd < 0)
                ++missing;
            else
                ++opened, ::close(fd);
        }
    });
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(testing::Message() << "commit " << i);
        SaveFileWriter out(at("auto"));
        out.write(int32_t(i));
        ASSERT_TRUE(out.commit());
    }
    done = true;
    watcher.join();
    EXPECT_EQ(missing.load(), 0);
    // Without a single successful open the zero above would prove nothing, because the watcher
    // might never have run.
    EXPECT_GT(opened.load(), 0);
}

// --- encodings, byte for byte ---

TEST_F(SaveFileTest, EncodingsWriteTheirExactBytes)
{
    // 300 is 0x012C, so the length needs both bytes of the count, 2C 01.
    const std::wstring latin300(300, L'z');
    // A wide text starts with a 16-bit count of units and a flag byte. Flag 0 means one byte per
    // unit, flag 1 two bytes. One character above U+00FF switches the whole text to two bytes, and
    // a character above U+FFFF takes two units: U+1F680 becomes D83D DE80, stored as 3D D8 80 DE
    // with count 2. A narrow text has the count but no flag.
    const struct {
        const char* what;
        std::function<void(SaveFileWriter&)> write;
        std::string bytes;
    } cases[] = {
        {"empty text", [](auto& o) { writeSaveString(L"", o); }, "\x00\x00"s},
        {"abc", [](auto& o) { writeSaveString(L"abc", o); }, "\x03\x00\x00" "abc"s},
        {"Latin-1 text", [](auto& o) { writeSaveString(L"\u00e9\u00ff", o); }, "\x02\x00\x00\xe9\xff"s},
        {"U+0100", [](auto& o) { writeSaveString(L"a\u0100", o); }, "\x02\x00\x01" "a\x00\x00\x01"s},
        {"surrogate pair", [](auto& o) { writeSaveString(L"\U0001F680", o); }, "\x02\x00\x01\x3d\xd8\x80\xde"s},
        {"300 Latin-1", [&](auto& o) { writeSaveString(latin300, o); }, "\x2c\x01\x00"s + std::string(300, 'z')},
        {"narrow", [](auto& o) { writeSaveStringNarrow("m\xff", o); }, "\x02\x00m\xff"s},
        {"compact 0", [](auto& o) { writeCompactInt(0, o); }, "\x00"s},
        {"compact 5", [](auto& o) { writeCompactInt(5, o); }, "\x01\x05"s},
        {"compact 256", [](auto& o) { writeCompactInt(256, o); }, "\x02\x01"s},
        {"compact 0x10200", [](auto& o) { writeCompactInt(0x00010200, o); }, "\x06\x02\x01"s},
        {"compact 0x1000000", [](auto& o) { writeCompactInt(0x01000000, o); }, "\x08\x01"s},
        {"compact max", [](auto& o) { writeCompactInt(0xFFFFFFFF, o); }, "\x0f\xff\xff\xff\xff"s},
        {"saved byte", [](auto& o) { writeSaveByte(0xAB, o); }, "\xab"s},
        {"floats4", [](auto& o) { writeFloats4({0.f, 1.5f, 0.f, NAN}, o); },
         "\x0a\x00\x00\xc0\x3f\x00\x00\xc0\x7f"s},
        {"floats4 minus zero", [](auto& o) { writeFloats4({-0.f, 0.f, 0.f, 0.f}, o); }, "\x00"s},
        {"floats8", [](auto& o) { writeFloats8({0, 0, 0, 0, 0, 0, 0, 2.f}, o); }, "\x80\x00\x00\x00\x40"s},
        {"vector", [](auto& o) { writeVector({1.f, 0.f, -2.f}, o); },
         "\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x00\xc0"s},
        {"end marker", [](auto& o) { writeSectionEnd(o); }, "\xef\xbe\xad\xde"s},
        {"double", [](auto& o) { o.write(1.0); }, "\x00\x00\x00\x00\x00\x00\xf0\x3f"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(payloadOf(c.write), c.bytes) << c.what;
}

TEST_F(SaveFileTest, OverlongTextsKeepTheirFirst65535Units)
{
    // The count has 16 bits, so 65535 is the longest text it can express. The count must be cut
    // together with the text, or everything read after it would be out of step.
    const std::wstring longText(70000, L'q');
    const std::string bytes = payloadOf([&](auto& o) { writeSaveString(longText, o); });
    EXPECT_EQ(bytes.size(), 2u + 1u + 65535u);
    SaveFileReader in(craft(bytes));
    std::wstring back;
    readSaveString(back, in);
    EXPECT_EQ(back, longText.substr(0, 65535));
}

// Every encoding in one file: read back equal, and written again byte for byte the same.
struct Sample {
    std::vector<std::wstring> texts{L"", L"abc", L"\u00e9t\u00e9", L"\u0100x", L"\U0001F680 go", std::wstring(300, L'a')};
    // The s suffix makes the last text three bytes long with a zero in the middle, so a reader
    // that stops at a zero would be noticed.
    std::vector<std::string> narrows{"", "module", "\xff\x00z"s};
    // A compact integer starts with a byte whose lowest four bits say which of the value's bytes
    // are nonzero, and only those follow, lowest first. 0x00010200 has bytes 00 02 01 00, so bits
    // 1 and 2 are set and it is stored as 06 02 01. 0 takes one byte and 0xFFFFFFFF takes five.
    std::vector<uint32_t> compacts{0, 5, 255, 256, 0x00010200, 0x01000000, 0x80000001, 0xFFFFFFFF};
    std::vector<uint8_t> savedBytes{0, 1, 255};
    int8_t i8 = -1;
    uint16_t u16 = 65535;
    int32_t i32 = INT32_MIN;
    int64_t i64 = -1234567890123;
    float f = 1.5f;
    double d = std::numbers::pi;
    // A leading byte has one bit for each value that is not zero, and only those values are
    // stored. In the first group 1.5 and NaN set bits 1 and 3, giving 0A and 8 more bytes, while
    // the group of zeros is a single 00.
    std::vector<std::array<float, 4>> groups4{{0.f, 1.5f, 0.f, NAN}, {1, 2, 3, 4}, {0, 0, 0, 0}};
    std::array<float, 8> group8{1, 0, 3, 0, 5, 0, 7, -INFINITY};
    irr::core::vector3df vec{1.f, -2.f, 3.5f};
    // Metals occurs twice so that two references have to lead back to the same text.
    std::vector<std::wstring> refs{L"Metals", L"Food", L"Metals"};
};

// Nothing in the file tells the values apart or says how many there are, so readSample must read
// the same kinds in the same order and number.
void writeSample(const Sample& s, SaveFileWriter& out)
{
    for (const auto& t : s.texts)
        writeSaveString(t, out);
    for (const auto& t : s.narrows)
        writeSaveStringNarrow(t, out);
    for (uint32_t v : s.compacts)
        writeCompactInt(v, out);
    for (uint8_t b : s.savedBytes)
        writeSaveByte(b, out);
    // The comma operator runs these writes from left to right, so their order in the file is
    // fixed.
    out.write(s.i8), out.write(s.u16), out.write(s.i32), out.write(s.i64), out.write(s.f), out.write(s.d);
    for (const auto& g : s.groups4)
        writeFloats4(g, out);
    writeFloats8(s.group8, out);
    writeVector(s.vec, out);
    for (const auto& r : s.refs)
        writeCommonStringRef(r, out);
    writeSectionEnd(out);
}

Sample readSample(SaveFileReader& in)
{
    // The list sizes are not in the file. Starting from a default Sample gives every list the
    // length that writeSample used.
    Sample s;
    for (auto& t : s.texts)
        readSaveString(t, in);
    for (auto& t : s.narrows)
        readSaveStringNarrow(t, in);
    for (auto& v : s.compacts)
        readCompactInt(v, in);
    for (auto& b : s.savedBytes)
        b = readSaveByte(in);
    // Each read is a step of its own, because arguments of a single function call could be
    // evaluated in another order.
    s.i8 = in.read<int8_t>(), s.u16 = in.read<uint16_t>(), s.i32 = in.read<int32_t>();
    s.i64 = in.read<int64_t>(), s.f = in.read<float>(), s.d = in.read<double>();
    for (auto& g : s.groups4)
        readFloats4({&g[0], &g[1], &g[2], &g[3]}, in);
    auto& g8 = s.group8;
    readFloats8({&g8[0], &g8[1], &g8[2], &g8[3], &g8[4], &g8[5], &g8[6], &g8[7]}, in);
    s.vec = readVector(in);
    for (auto& r : s.refs)
        r = *readCommonStringRef(in);
    // The marker catches a reader that has fallen out of step with the writer somewhere before it.
    expectSectionEnd(in, "Sample end");
    return s;
}

// Comparing the bits also tells -0 from +0, which == would treat as equal.
template <size_t N>
bool sameFloats(const std::array<float, N>& a, const std::array<float, N>& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(float) * N) == 0; // NaN equals itself bit for bit
}

TEST_F(SaveFileTest, EveryEncodingRoundTripsByteExactly)
{
    // A text can be written as a reference only after it has been interned, so this comes before
    // writeSample.
    const Sample sample;
    for (const auto& r : sample.refs)
        internCommonString(r);
    // References are stored as positions, not as texts. The load list is filled in the order of
    // listCommonStrings, so that each position read from the file leads to the text it was written
    // for.
    SaveLoadScope load;
    for (const std::wstring* text : listCommonStrings())
        addLoadCommonString(text);

    const std::string first = payloadOf([&](auto& o) { writeSample(sample, o); });
    SaveFileReader in(craft(first));
    const Sample back = readSample(in);
    // Equal values alone would not reveal bytes that the reader left over.
    EXPECT_EQ(in.bytesLeft(), 0u);

    EXPECT_EQ(back.texts, sample.texts);
    EXPECT_EQ(back.narrows, sample.narrows);
    EXPECT_EQ(back.compacts, sample.compacts);
    EXPECT_EQ(back.savedBytes, sample.savedBytes);
    EXPECT_EQ(back.i8, sample.i8);
    EXPECT_EQ(back.u16, sample.u16);
    EXPECT_EQ(back.i32, sample.i32);
    EXPECT_EQ(back.i64, sample.i64);
    EXPECT_EQ(back.f, sample.f);
    EXPECT_EQ(back.d, sample.d);
    for (size_t i = 0; i < sample.groups4.size(); ++i)
        EXPECT_TRUE(sameFloats(back.groups4[i], sample.groups4[i])) << "group " << i;
    EXPECT_TRUE(sameFloats(back.group8, sample.group8));
    EXPECT_EQ(back.vec, sample.vec);
    EXPECT_EQ(back.refs, sample.refs);

    // Writing the loaded values again must give the same file, which also covers the bits of NaN
    // and the choice between one and two bytes per unit.
    EXPECT_EQ(payloadOf([&](auto& o) { writeSample(back, o); }), first);
}

TEST_F(SaveFileTest, MinusZeroReadsBackAsPlusZero)
{
    // -0 equals 0, so the writer leaves its bit clear and stores only the 2, and the sign is lost.
    SaveFileReader in(craft(payloadOf([](auto& o) { writeFloats4({-0.f, 2.f, 0.f, 0.f}, o); })));
    // The nines show that the reader puts zero into the values missing from the file and does not
    // leave them untouched.
    float a = 9, b = 9, c = 9, d = 9;
    readFloats4({&a, &b, &c, &d}, in);
    EXPECT_FALSE(std::signbit(a));
    EXPECT_EQ(b, 2.f);
    EXPECT_EQ(c, 0.f);
    EXPECT_EQ(d, 0.f);
}

// --- damaged payloads ---

TEST_F(SaveFileTest, ShortAndHostileValuesRaiseCode4)
{
    std::wstring w;
    std::string n;
    uint32_t u;
    float f[8];
    // Each payload promises more than it holds. The huge wide text announces 65535 units, 131070
    // bytes, and has 2. The compact integer 0F announces four bytes and has two. The record count
    // is 0x7FFFFFFF, and it is widened to 64 bits before the multiplication by 8, as the product
    // would not fit in 32.
    const struct {
        const char* what;
        std::string payload;
        std::function<void(SaveFileReader&)> read;
        // One row overrides this: in version 9 a saved byte takes four bytes in the file, and the
        // payload has two.
        int32_t version = saveFileCurrentVersion;
    } cases[] = {
        {"compact 0x0F with two bytes", "\x0f\x01\x02"s, [&](auto& in) { readCompactInt(u, in); }},
        {"compact without flag", "", [&](auto& in) { readCompactInt(u, in); }},
        {"text count only", "\x03\x00"s, [&](auto& in) { readSaveString(w, in); }},
        {"text cut short", "\x05\x00\x00" "ab"s, [&](auto& in) { readSaveString(w, in); }},
        {"huge wide text", "\xff\xff\x01\x41\x00"s, [&](auto& in) { readSaveString(w, in); }},
        {"half a wide unit", "\x01\x00\x01\x41"s, [&](auto& in) { readSaveString(w, in); }},
        {"narrow cut short", "\x0a\x00xyz"s, [&](auto& in) { readSaveStringNarrow(n, in); }},
        {"floats4 cut short", "\x0f\x00\x00\x80\x3f"s,
         [&](auto& in) { readFloats4({&f[0], &f[1], &f[2], &f[3]}, in); }},
        {"floats8 cut short", "\xff"s,
         [&](auto& in) { readFloats8({&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}, in); }},
        {"vector cut short", std::string(8, '\0'), [](auto& in) { readVector(in); }},
        {"double cut short", std::string(4, '\0'), [](auto& in) { in.template read<double>(); }},
        {"saved byte in an old file", "\x01\x00"s, [](auto& in) { readSaveByte(in); }, 9},
        {"end marker cut short", "\xef\xbe"s, [](auto& in) { expectSectionEnd(in, "x"); }},
        {"raw block cut short", std::string(100, 'r'), [](auto& in) { char b[101]; in.readExact(b, sizeof b); }},
        {"hostile record count", "\xff\xff\xff\x7f"s, [](auto& in) { in.requireBytes(uint64_t(in.template read<int32_t>()) * 8); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorReading(c.payload, c.read, c.version), 4) << c.what;
}

TEST_F(SaveFileTest, SavedByteWidthFollowsTheVersion)
{
    // Before version 12 a saved byte takes four bytes, so the reader stops at 8 + 4 = 12; from
    // version 12 on it takes one and stops at 9. The value is 7 both times, so only the position
    // shows the width.
    const std::string payload = "\x07\x00\x00\x00\x09"s;
    for (const auto& [version, value, position] : {std::tuple{9, 7, 12u}, {11, 7, 12u}, {12, 7, 9u}, {52, 7, 9u}}) {
        SaveFileReader in(craft(payload, version));
        EXPECT_EQ(readSaveByte(in), value) << version;
        EXPECT_EQ(in.position(), position) << version;
    }
}

TEST_F(SaveFileTest, BadReferencesAndMarkersRaiseCode5)
{
    const std::wstring* listed[] = {internCommonString(L"A"), internCommonString(L"B"), internCommonString(L"C")};
    SaveLoadScope load;
    // The load list decides the positions, here A = 0, B = 1 and C = 2, whatever else has been
    // interned in the meantime.
    for (const std::wstring* text : listed)
        addLoadCommonString(text);
    EXPECT_EQ(errorReading("\x01\x02"s, [](auto& in) { EXPECT_EQ(*readCommonStringRef(in), L"C"); }), 0);
    // Position 3 is one past the end of the three texts, the nearest value that has to be refused.
    EXPECT_EQ(errorReading("\x01\x03"s, [](auto& in) { readCommonStringRef(in); }), 5);
    // 0xFFFFFFFF would be -1 as a signed number and could slip through a check against the upper
    // end alone.
    EXPECT_EQ(errorReading("\x0f\xff\xff\xff\xff"s, [](auto& in) { readCommonStringRef(in); }), 5);
    // Only the first byte differs from the marker, EE for EF, so all four bytes have to be
    // compared.
    EXPECT_EQ(errorReading("\xee\xbe\xad\xde"s, [](auto& in) { expectSectionEnd(in, "Error in empires list"); }), 5);

    SaveFileWriter out(at("refs"));
    try {
        // Writing must raise an error for an unknown text and not add it to the table on its own.
        writeCommonStringRef(L"never interned \u2603", out);
        ADD_FAILURE() << "wrote a reference to a text outside the table";
    } catch (const SaveFileError& e) {
        EXPECT_EQ(e.code, 5);
        EXPECT_STREQ(e.message, "Invalid Common String reference");
    }
}

// --- positions ---

TEST_F(SaveFileTest, LargeBlocksSeeksAndPositionsStayInStep)
{
    // The bytes step by 7 and repeat only after 256, so a block read at a slightly wrong offset
    // would not compare equal.
    std::string block(200000, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    SaveFileReader in(craft(block + "\x2a\x00\x00\x00"s));
    // The size counts the header as well: 8 + 200000 + 4.
    EXPECT_EQ(in.size(), 8u + block.size() + 4u);
    std::string back(block.size(), '\0');
    in.readExact(back.data(), back.size());
    EXPECT_EQ(back, block);
    EXPECT_EQ(in.read<int32_t>(), 42);
    EXPECT_EQ(in.bytesLeft(), 0u);

    // Seeks are relative to the current position. This one starts at the end of the file, and the
    // failed attempt must not move the reader, or the step back by 4 would miss the number.
    EXPECT_FALSE(in.seek(1)) << "past the end";
    EXPECT_TRUE(in.seek(-4));
    EXPECT_EQ(in.read<int32_t>(), 42);
    // The offset cancels the current position and adds 8, which leads to the first byte after the
    // header.
    EXPECT_TRUE(in.seek(-int64_t(in.position()) + 8));
    EXPECT_EQ(in.read<uint8_t>(), uint8_t(block[0]));
    EXPECT_FALSE(in.seek(-100));
    // Adding either extreme to the position without a check could overflow or wrap round to a
    // place inside the file. After the refused seeks the reader is still at 9, behind the one byte
    // just read.
    EXPECT_FALSE(in.seek(INT64_MIN));
    EXPECT_FALSE(in.seek(INT64_MAX));
    EXPECT_EQ(in.position(), 9u);
    char partial[10];
    // This leaves 3 bytes. read hands over those 3 of the 10 requested, where readExact raises an
    // error.
    EXPECT_TRUE(in.seek(int64_t(in.bytesLeft()) - 3));
    EXPECT_EQ(in.read(partial, sizeof partial), 3u) << "a raw read returns what the file had";
}

// --- the post-load queue ---

class LoggedStep : public PostObjectTreeStep {
public:
    // The log is held by reference, so it has to outlive every step, including those that are
    // deleted without having run.
    LoggedStep(std::string n, std::vector<std::string>& l, bool fails = false) : name(std::move(n)), log(l), throws(fails) {}
    // The entry made here shows when the queue lets go of a step, whether or not it ran.
    ~LoggedStep() override { log.push_back("delete " + name); }
    void run() override
    {
        // The run is logged before the throw, so a failing step still leaves its trace.
        log.push_back("run " + name);
        if (throws)
            throw SaveFileError(5, "Invalid empire referenced in empire relations");
    }

private:
    std::string name;
    std::vector<std::string>& log;
    bool throws;
};

TEST(PostLoadSteps, RunInQueueOrderEachDeletedAfterItsRun)
{
    // The log is declared before the scope and is therefore destroyed after it, so steps that the
    // scope deletes at its end can still write to it.
    std::vector<std::string> log;
    SaveLoadScope load;
    for (const char* name : {"A", "B", "C"})
        addPostLoadStep(std::make_unique<LoggedStep>(name, log));
    runPostLoadSteps();
    // Each deletion comes before the next run, so a step's resources are gone by the time its
    // successor starts.
    EXPECT_EQ(log, (std::vector<std::string>{"run A", "delete A", "run B", "delete B", "run C", "delete C"}));
    EXPECT_EQ(postLoadStepCount(), 0u);
}

TEST(PostLoadSteps, StepsOfAFailedLoadNeverRunInTheNext)
{
    std::vector<std::string> log;
    {
        SaveLoadScope failedLoad;
        addPostLoadStep(std::make_unique<LoggedStep>("A", log, true));
        addPostLoadStep(std::make_unique<LoggedStep>("B", log));
        // This entry checks that the scope clears the list of loaded texts too, not only the
        // steps.
        addLoadCommonString(internCommonString(L"stale"));
        EXPECT_THROW(runPostLoadSteps(), SaveFileError);
        // The failing step has already left the queue when its error comes out, so only B is
        // counted.
        EXPECT_EQ(postLoadStepCount(), 1u) << "the step after the failing one stays queued";
    }
    // B is deleted without a run when the scope ends, while A was deleted as its error left
    // runPostLoadSteps.
    EXPECT_EQ(log, (std::vector<std::string>{"run A", "delete A", "delete B"}));
    EXPECT_EQ(postLoadStepCount(), 0u);
    EXPECT_EQ(loadCommonStringCount(), 0u);

    // A load abandoned before its steps ran, by a driver that never held a scope: the next load starts clean.
    addPostLoadStep(std::make_unique<LoggedStep>("C", log));
    // Only what happens to C from here on is of interest; it has been queued but has logged
    // nothing yet.
    log.clear();
    // Opening a scope empties the queue, so C is deleted here and the run below finds nothing to
    // do.
    SaveLoadScope nextLoad;
    runPostLoadSteps();
    EXPECT_EQ(log, (std::vector<std::string>{"delete C"}));
}

}
