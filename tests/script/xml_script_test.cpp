// The script XML interface: round trips through the script-data folders, the name rule, lists and module data.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "foundation/foundation_state.h"
#include "foundation/user_folders.h"
#include "script/internal/xml_script_api.h"
#include "script/script_string.h"
#include "tests/script/script_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;
namespace fs = std::filesystem;

namespace {

// Every file and folder below a root with its size and time: what "touching no file" compares.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    // Keyed by path, so two snapshots compare equal only if the same entries exist with the same
    // size and time. A folder's own time counts too, which also catches a file that was created
    // and removed again in between.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string state = entry.is_directory() ? "dir" : std::to_string(entry.file_size());
        state += "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
        entries[entry.path().string()] = state;
    }
    return entries;
}

// Reads a file back as one line of text: elements, attributes, texts and comments in order.
const char* const readScript = R"(
string read(const string &in name) {
    XMLReader@ r = XMLReader(name);
    if (r is null)
        return "null";
    string text;
    while (r.advance()) {
        switch (r.getNodeType()) {
        case XN_Element:
            text += "<" + r.getNodeName();
            for (uint i = 0; i < r.getAttributeCount(); ++i)
                text += " " + r.getAttributeName(i) + "=" + r.getAttributeValue(int(i));
            text += ">";
            break;
        case XN_Element_End: text += "</" + r.getNodeName() + ">"; break;
        case XN_Text: text += r.getNodeData(); break;
        case XN_Comment: text += "#" + r.getNodeData(); break;
        }
    }
    return text;
}
string list(const string &in folder) {
    XMLList@ l = XMLList(folder);
    string text;
    for (uint i = 0; i < l.getFileCount(); ++i)
        text += l.getFileName(i) + ";";
    return text;
}
void remove(const string &in name) {
    XMLDelete(name);
}
void write(const string &in name, const string &in value) {
    XMLWriter@ w = XMLWriter(name);
    w.createHeader();
    w.addElement("root", false, "name", value);
    w.addLineBreak();
    w.addElement("item", true, "a", "1", "b", "2", "c", "3", "d", "4", "e", "<&>");
    w.addText(value);
    w.addComment("note");
    w.closeTag("root");
}
)";

// Fixture for scripts that read, write, list and delete XML files. It gives each test a temporary
// home and a temporary installation folder as working folder, and drives the functions of
// readScript through call. A test must pick its side with useSide before using read, write or
// list, since that step registers the types and compiles the functions.
class XmlScriptTest : public qvtest::ScriptFixture {
protected:
    void SetUp() override
    {
        // The installed data live below the working folder: a scratch install keeps the repository's untouched.
        oldWorkingFolder = fs::current_path();
        install = qvtest::makeTempDir("xmlinstall");
        // From here on relative paths lead into the scratch installation, which is why the tests
        // place installed files under install / "Game Data".
        fs::current_path(install);
        foundationState.gamesFolder = findDocumentsFolder() + "/My Games";
        setUserFolders();
    }
    void TearDown() override
    {
        // Leaves the folder before deleting it; otherwise the process would sit in a removed
        // working folder and later relative paths would fail.
        fs::current_path(oldWorkingFolder);
        fs::remove_all(install);
    }

    // Kept out of SetUp because the side decides which user folder the scripts write to, and each
    // test chooses its own.
    void useSide(ScriptSide side)
    {
        registerXmlScriptTypes(engine, side);
        ASSERT_TRUE(messages.empty()) << messageText();
        ASSERT_TRUE(build(readScript)) << messageText();
    }

    // Runs one of the script's functions with text arguments; its text result, or its exception.
    std::string call(const char* decl, std::initializer_list<const char*> args)
    {
        asIScriptFunction* function = engine->GetModule("test")->GetFunctionByDecl(decl);
        asIScriptContext* context = engine->CreateContext();
        context->Prepare(function);
        // Holds one reference per argument so that the texts outlive the call; they are released
        // once the context is gone.
        std::vector<ScriptString*> texts;
        for (const char* arg : args) {
            texts.push_back(ScriptString::fromUtf8(arg));
            // The text was just appended, so its index is the current size minus one.
            context->SetArgObject(asUINT(texts.size() - 1), texts.back());
        }
        std::string result;
        // Three outcomes share one string: an exception gets a prefix, a text result is returned
        // as it is, and a void function gives "". An empty result from write or remove therefore
        // means that no exception was raised.
        if (context->Execute() == asEXECUTION_EXCEPTION)
            result = std::string("exception: ") + context->GetExceptionString();
        else if (function->GetReturnTypeId() != asTYPEID_VOID)
            result = static_cast<ScriptString*>(context->GetReturnObject())->narrow();
        // The context owns the returned object, so its text has to be copied out before this
        // release.
        context->Release();
        for (ScriptString* text : texts)
            text->release();
        return result;
    }

    std::string read(const char* name) { return call("string read(const string &in)", {name}); }
    std::string list(const char* folder) { return call("string list(const string &in)", {folder}); }
    std::string write(const char* name, const char* value = "v")
    {
        return call("void write(const string &in, const string &in)", {name, value});
    }

    qvtest::TempHome home;
    fs::path oldWorkingFolder, install;
};

TEST_F(XmlScriptTest, ServerScriptsWriteToThePerUserFolderAndReadBack)
{
    useSide(ScriptSide::server);
    // Mixes two-byte and three-byte UTF-8 characters with & and <, so both the encoding and the
    // escaping have to survive the round trip.
    EXPECT_EQ(write("settings", "caf\xc3\xa9 \xe6\x97\xa5 & <b>"), "");
    const fs::path file = fs::path(foundationState.userFolders.user) / "Script Data" / "settings.xml";
    ASSERT_TRUE(fs::is_regular_file(file));
    // Writing must not create anything in the installation, not even the folder.
    EXPECT_FALSE(fs::exists(install / "Game Data"));
    // A search from the end that is limited to position 0 is a test for "starts with".
    EXPECT_EQ(qvtest::readFileBytes(file).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root name=\"caf\xc3\xa9 ", 0), 0u);
    // The header and the line break after the root tag leave no trace in what the script reads,
    // and the self-closed item reports no end element.
    EXPECT_EQ(read("settings"), "<root name=caf\xc3\xa9 \xe6\x97\xa5 & <b>>"
                                "<item a=1 b=2 c=3 d=4 e=<&>>caf\xc3\xa9 \xe6\x97\xa5 & <b>#note</root>");
}

TEST_F(XmlScriptTest, ClientScriptsUseTheProfileFolder)
{
    useSide(ScriptSide::client);
    EXPECT_EQ(write("settings"), "");
    EXPECT_TRUE(fs::is_regular_file(fs::path(foundationState.userFolders.profiles) / "Script Data" / "settings.xml"));
    // The two sides must not mix: a client's write leaves the server side's folder uncreated.
    EXPECT_FALSE(fs::exists(fs::path(foundationState.userFolders.user) / "Script Data"));
    // The script function returns "null" when it gets no reader, so this only asks that the file
    // can be opened.
    EXPECT_NE(read("settings"), "null");
}

// Installed data are read when the user has no copy of their own; the user's copy wins once written.
TEST_F(XmlScriptTest, ReadsFallBackToTheInstalledData)
{
    // The file is "Rules.xml" but the script asks for "rules", so the lookup must also ignore
    // case.
    qvtest::writeFileBytes(install / "Game Data" / "Script Data" / "Rules.xml", "<rules/>");
    useSide(ScriptSide::client);
    EXPECT_EQ(read("rules"), "<rules>");
    EXPECT_EQ(read("missing"), ""); // a reader with nothing to read, and no exception
    EXPECT_EQ(write("rules"), "");
    // The user's new file has a root element, the installed one has rules; the first tag tells
    // which of them was read.
    EXPECT_EQ(read("rules").rfind("<root", 0), 0u);
    EXPECT_EQ(qvtest::readFileBytes(install / "Game Data" / "Script Data" / "Rules.xml"), "<rules/>");
}

TEST_F(XmlScriptTest, ListShowsXmlFilesAndDeleteRemovesTheUsersCopy)
{
    useSide(ScriptSide::server);
    const fs::path folder = fs::path(foundationState.userFolders.user) / "Script Data" / "saves";
    // The entries cover the filter and the merge: an upper-case extension counts, a .txt file does
    // not, and neither does a folder named d.xml. b.xml exists in both places but must be listed
    // once, and e.xml comes from the installation alone.
    qvtest::writeFileBytes(folder / "A.XML", "<a/>");
    qvtest::writeFileBytes(folder / "b.xml", "<b/>");
    qvtest::writeFileBytes(folder / "c.txt", "c");
    fs::create_directories(folder / "d.xml");
    qvtest::writeFileBytes(install / "Game Data" / "Script Data" / "saves" / "e.xml", "<e/>");
    qvtest::writeFileBytes(install / "Game Data" / "Script Data" / "saves" / "b.xml", "<installed/>");
    // Listing must leave the process's working folder as it was, since the installed data are
    // found relative to it.
    const fs::path before = fs::current_path();
    EXPECT_EQ(list("saves"), "saves/A.XML;saves/b.xml;saves/e.xml;");
    EXPECT_EQ(fs::current_path(), before);

    // Only the user's own copy may go. For b that uncovers the installed file, so the list stays
    // the same while its content changes; for e and none there is nothing to remove, and that is
    // no error.
    EXPECT_EQ(call("void remove(const string &in)", {"saves/b"}), "");
    EXPECT_EQ(call("void remove(const string &in)", {"saves/e"}), "");
    EXPECT_EQ(call("void remove(const string &in)", {"saves/none"}), "");
    EXPECT_EQ(list("saves"), "saves/A.XML;saves/b.xml;saves/e.xml;");
    EXPECT_EQ(read("saves/b"), "<installed>");
    EXPECT_TRUE(fs::exists(install / "Game Data" / "Script Data" / "saves" / "e.xml"));

    // A subfolder that does not exist yet is created by the write.
    EXPECT_EQ(write("fresh/x"), "");
    EXPECT_TRUE(fs::is_regular_file(fs::path(foundationState.userFolders.user) / "Script Data" / "fresh" / "x.xml"));
}

TEST_F(XmlScriptTest, RefusedNamesTouchNoFile)
{
    useSide(ScriptSide::server);
    // Real files named keep in both places give names such as "../keep" and "keep.xml" something
    // nearby they could hit if the rule let them through.
    qvtest::writeFileBytes(fs::path(foundationState.userFolders.user) / "Script Data" / "keep.xml", "<keep/>");
    qvtest::writeFileBytes(install / "Game Data" / "Script Data" / "keep.xml", "<keep/>");
    // Taken after the files are in place and before the first refused call, so any difference
    // later comes from those calls.
    const auto homeBefore = snapshot(home.path());
    const auto installBefore = snapshot(install);
    const std::string refused =
        "exception: Cannot create XML file in a custom directory, specify only the name without an extension.";
    // Covers dots, drive colons, wildcards, parent folders, absolute paths with either slash,
    // percent signs and braces. An explicit extension is refused as well.
    for (const char* name : {"a.b", ".hidden", "c:x", "x?", "../keep", "..", "/tmp/x", "\\tmp\\x", "a%b", "{x}",
                             "keep.xml", "sub/../../keep"}) {
        EXPECT_EQ(write(name), refused) << name;
        EXPECT_EQ(read(name), refused) << name;
        EXPECT_EQ(call("void remove(const string &in)", {name}), refused) << name;
        // Listing differs from the other three: a refused name gives an empty list, not an
        // exception.
        EXPECT_EQ(list(name), "") << name;
    }
    EXPECT_EQ(snapshot(home.path()), homeBefore);
    EXPECT_EQ(snapshot(install), installBefore);
}

TEST_F(XmlScriptTest, BadIndexesGiveEmptyTextsOrTheListException)
{
    useSide(ScriptSide::server);
    ASSERT_EQ(write("one"), "");
    // The loop stops at the root element, which has the single attribute "name". Indexes 7, -1 and
    // 9 and the unknown name each give an empty text, which leaves just the four bars and the "y".
    EXPECT_EQ(evalText(R"(XMLReader@ r = XMLReader("one");
                          while (r.advance() && r.getNodeType() != XN_Element) {}
                          return r.getAttributeName(7) + "|" + r.getAttributeValue(-1) + "|" + r.getAttributeValue(9)
                               + "|" + r.getAttributeValue("none") + "|" + (r.hasAttribute("name") ? "y" : "n");)"),
              "||||y");
    // The file count itself is the first index past the end, so this fails properly however many
    // files the folder holds.
    ASSERT_TRUE(build(R"(void f() { XMLList@ l = XMLList(""); l.getFileName(l.getFileCount()); })"));
    EXPECT_EQ(exceptionOf("void f()"), "Out of bounds index when getting file name from xml file list");
}

// Module data travel through the same script types over memory.
TEST_F(XmlScriptTest, ModuleDataWriteAndReadThroughMemory)
{
    useSide(ScriptSide::server);
    // In a raw string the backslashes reach the script as written, so it is the script compiler
    // that turns the three escapes into the bytes of the euro sign.
    ASSERT_TRUE(build(R"(
        void save(XMLWriter@ w) { w.addElement("data", true, "value", "\xe2\x82\xac5"); }
        string load(XMLReader@ r) { r.advance(); return r.getAttributeValue("value"); })"));
    // Shared with the writer, so the text can still be read after the script has let go of its
    // handle.
    auto sink = std::make_shared<std::string>();
    asIScriptContext* context = engine->CreateContext();
    context->Prepare(engine->GetModule("test")->GetFunctionByDecl("void save(XMLWriter@)"));
    // SetArgAddress adds no reference for a handle; the called function takes over the one that
    // comes with the new writer and releases it.
    context->SetArgAddress(0, openXmlWriterToText(sink));
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
    // The literal is split because a hexadecimal escape takes as many digits as it can, and would
    // swallow the 5 otherwise.
    EXPECT_EQ(*sink, "<data value=\"\xe2\x82\xac" "5\" />");

    // A finished context can be prepared again for another function.
    context->Prepare(engine->GetModule("test")->GetFunctionByDecl("string load(XMLReader@)"));
    context->SetArgAddress(0, openXmlReaderOnText(*sink));
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
    EXPECT_EQ(static_cast<ScriptString*>(context->GetReturnObject())->narrow(), "\xe2\x82\xac" "5");
    context->Release();
}

}
