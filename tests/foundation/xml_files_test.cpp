// XML files: the UTF-8 writer, the replacing write file and the reader that decodes UTF-8 and UTF-16.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "foundation/xml_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

namespace fs = std::filesystem;

namespace {

class XmlFilesTest : public ::testing::Test {
protected:
    void SetUp() override { folder = qvtest::makeTempDir("xmlfiles"); }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

// Text beyond Latin-1 and beyond the 16-bit plane survives a write and a read; markup characters are escaped.
TEST_F(XmlFilesTest, Utf8RoundTripKeepsEveryCharacter)
{
    const std::string path = (folder / "round.xml").string();
    const wchar_t* value = L"caf\u00e9 \u65e5\u672c \U0001F600 <&\">";
    irr::io::IWriteFile* file = createReplacingWriteFile(path);
    ASSERT_NE(file, nullptr);
    irr::io::IXMLWriter* writer = createUtf8XmlWriter(file);
    file->drop();
    writer->writeXMLHeader();
    writer->writeElement(L"root", false, L"name", value);
    writer->writeLineBreak();
    writer->writeElement(L"leaf", true);
    writer->writeText(value);
    writer->writeClosingTag(L"root");
    writer->drop();

    const std::string bytes = qvtest::readFileBytes(path);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root name=\"caf\xc3\xa9 ", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("&lt;&amp;&quot;&gt;"), std::string::npos);
    EXPECT_NE(bytes.find("\n\t<leaf />"), std::string::npos) << bytes;

    irr::io::IXMLReader* reader = createXmlReaderFromFile(path);
    ASSERT_NE(reader, nullptr);
    std::wstring attribute, text;
    while (reader->read()) {
        if (reader->getNodeType() == irr::io::EXN_ELEMENT && std::wstring(reader->getNodeName()) == L"root")
            attribute = reader->getAttributeValueSafe(L"name");
        if (reader->getNodeType() == irr::io::EXN_TEXT)
            text += reader->getNodeData();
    }
    reader->drop();
    EXPECT_EQ(attribute, value);
    EXPECT_EQ(text, value);
}

TEST(XmlDecoding, EveryEncodingGivesTheSameText)
{
    const std::wstring expected = L"<a>\u00e9\u65e5</a>";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "<a>\xc3\xa9\xe6\x97\xa5</a>"},
        {"UTF-8 with mark", "\xef\xbb\xbf<a>\xc3\xa9\xe6\x97\xa5</a>"},
        {"UTF-16LE with mark", std::string("\xff\xfe<\0a\0>\0\xe9\0\xe5\x65<\0/\0a\0>\0", 20)},
        {"UTF-16BE with mark", std::string("\xfe\xff\0<\0a\0>\0\xe9\x65\xe5\0<\0/\0a\0>", 20)},
        {"UTF-16LE without mark", std::string("<\0a\0>\0\xe9\0\xe5\x65<\0/\0a\0>\0", 18)},
        {"UTF-32LE with mark", std::string("\xff\xfe\0\0<\0\0\0a\0\0\0>\0\0\0\xe9\0\0\0\xe5\x65\0\0<\0\0\0/\0\0\0a\0\0\0>\0\0\0", 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeXmlBytes(c.bytes), expected) << c.what;
}

// A file in the old UTF-16 form reads through the same reader.
TEST_F(XmlFilesTest, Utf16FileReads)
{
    const fs::path path = folder / "old.xml";
    std::ofstream(path, std::ios::binary) << std::string("\xff\xfe<\0k\0 \0v\0=\0\"\0\xe9\0\"\0/\0>\0", 24);
    irr::io::IXMLReader* reader = createXmlReaderFromFile(path.string());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getNodeName(), L"k");
    EXPECT_STREQ(reader->getAttributeValueSafe(L"v"), L"\u00e9");
    reader->drop();
    EXPECT_EQ(createXmlReaderFromFile((folder / "missing.xml").string()), nullptr);
}

// The target keeps its old content until the new file is complete, and no temporary file is left behind.
TEST_F(XmlFilesTest, ReplacingFileSwapsInOnlyWhenDone)
{
    const fs::path path = folder / "data.xml";
    std::ofstream(path, std::ios::binary) << "old";
    irr::io::IWriteFile* file = createReplacingWriteFile(path.string());
    ASSERT_NE(file, nullptr);
    file->write("new", 3);
    EXPECT_EQ(qvtest::readFileBytes(path), "old");
    file->drop();
    EXPECT_EQ(qvtest::readFileBytes(path), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(createReplacingWriteFile((folder / "no" / "such" / "folder.xml").string()), nullptr);
}

}

// Data files are untrusted: a document cut short or holding a malformed declaration reads to its end without the
// parser running past its text (which crashed, or allocated gigabytes for "<!x>"), and the elements before the
// damage still read.
TEST(XmlDecoding, DamagedDocumentsReadToTheirEnd)
{
    struct Case {
        const char* text;
        const char* before; // the elements read before the damage
    } cases[] = {
        {"<a><b", "a b"},       {"<a><b x", "a"},      {"<a><b x=", "a"},       {"<a b><c/></a>", ""},
        {"<a b>", ""},          {"<a></a", "a"},       {"<a><?xml", "a"},       {"<a><!x></a><b/>", "a b"},
        {"<a><!></a><b/>", "a b"}, {"<a><!-- cut", "a"}, {"<a><!-- a < b -->", "a"}, {"<a><![CDATA[", "a"},
        {"<", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        irr::io::IXMLReader* xml = createXmlReaderFromBytes(c.text);
        ASSERT_NE(xml, nullptr);
        std::string names;
        int reads = 0;
        for (; reads < 100 && xml->read(); ++reads) {
            if (xml->getNodeType() != irr::io::EXN_ELEMENT)
                continue;
            for (const wchar_t* n = xml->getNodeName(); *n; ++n)
                names += char(*n);
            names += ' ';
        }
        xml->drop();
        EXPECT_LT(reads, 100) << "the document ends";
        EXPECT_EQ(names.substr(0, std::string(c.before).size()), c.before);
    }
}

// Only a regular file is read: a named pipe (or a link to one) would hold the open for ever and a device would be
// read without end. Each gives one line naming the file; a missing file stays the caller's to report.
TEST_F(XmlFilesTest, OnlyRegularFilesAreRead)
{
    ASSERT_EQ(mkfifo((folder / "pipe.xml").c_str(), 0600), 0);
    fs::create_symlink(folder / "pipe.xml", folder / "link.xml");
    fs::create_symlink("/dev/zero", folder / "zero.xml");
    fs::create_directory(folder / "folder.xml");
    const struct Case {
        fs::path path;
        bool reported;
    } cases[] = {
        {folder / "pipe.xml", true},
        {folder / "link.xml", true},
        {folder / "zero.xml", true},
        {folder / "folder.xml", true},
        {folder / "missing.xml", false},
    };
    for (const Case& c : cases) {
        qvtest::LogCapture log;
        irr::io::IXMLReader* reader = nullptr;
        qvtest::TestThread([&] { reader = createXmlReaderFromFile(c.path.string()); }).join();
        EXPECT_EQ(reader, nullptr) << c.path;
        if (reader)
            reader->drop();
        ASSERT_EQ(log.lines().size(), c.reported ? 1u : 0u) << c.path << ": " << log.text();
        if (c.reported) {
            EXPECT_NE(log.text().find(c.path.string() + "\" is not a regular file"), std::string::npos) << log.text();
        }
    }
}
