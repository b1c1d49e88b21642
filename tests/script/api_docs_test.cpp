// The script-interface reference: a fixture's registrations appear with their declarations and every link opens.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "script/internal/api_docs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;
namespace fs = std::filesystem;

namespace {

// The natives are never called: the pages only read declarations.
void dummy(asIScriptGeneric*) {}

// Wraps the engine's register calls so that a negative result code, AngelScript's sign of failure,
// fails the test and names the declaration that was refused.
struct Registrar {
    asIScriptEngine* engine;
    // ASSERT_GE returns from this helper only, so after a refused declaration SetUp carries on
    // with the next one, and one run reports each refusal.
    void ok(int r, const char* what) { ASSERT_GE(r, 0) << what; }
    // Reference types leave the size at 0, since scripts only hold handles to them; a value type
    // such as Point has to pass its byte size.
    void type(const char* decl, asDWORD flags, int size = 0) { ok(engine->RegisterObjectType(decl, size, flags), decl); }
    void method(const char* type, const char* decl)
    {
        // The generic convention passes arguments through one asIScriptGeneric object, so the same
        // empty native fits any signature and no C++ type has to exist behind the declaration.
        ok(engine->RegisterObjectMethod(type, decl, asFUNCTION(dummy), asCALL_GENERIC), decl);
    }
    void function(const char* decl) { ok(engine->RegisterGlobalFunction(decl, asFUNCTION(dummy), asCALL_GENERIC), decl); }
};

// Registered by address as a global property, so it has to outlive the engine; a namespace-scope
// variable does.
int widgetCount = 0;

// Builds a fresh engine with a small interface and a page folder for each test. The registrations
// are picked so that the pages have to show enums, value and reference types, a template and its
// instance, a namespace, a funcdef and a global property.
class ApiDocsTest : public ::testing::Test {
protected:
    // Order matters: the engine parses each declaration as it is registered, so Colour, Widget and
    // Point have to exist before the methods that name them.
    void SetUp() override
    {
        engine = asCreateScriptEngine();
        Registrar r{engine};
        r.ok(engine->RegisterEnum("Colour"), "enum");
        r.ok(engine->RegisterEnumValue("Colour", "CL_Red", 1), "red");
        r.ok(engine->RegisterEnumValue("Colour", "CL_Blue", 2), "blue");
        r.type("Widget", asOBJ_REF | asOBJ_NOCOUNT);
        // No C++ type stands behind Point, so its 8 bytes are given by hand; they leave room for
        // the one float at offset 0.
        r.type("Point", asOBJ_VALUE | asOBJ_POD | asOBJ_APP_PRIMITIVE, 8);
        r.ok(engine->RegisterObjectProperty("Point", "float x", 0), "x");
        r.ok(engine->RegisterObjectProperty("Widget", "int size", 0), "size");
        r.method("Widget", "bool hasTag(const Point &in) const");
        r.method("Widget", "Widget@ clone() const");
        r.method("Widget", "void adopt(const Widget@)");
        r.method("Widget", "void fill(int &out)");
        r.method("Widget", "Point& edit(Colour)");
        r.method("Widget", "void store(?&in)");
        // A template type is registered with its parameter, and later declarations refer to it as
        // Box<T>. Its factory takes a leading int&in, through which the engine hands over the
        // instantiated type.
        r.type("Box<class T>", asOBJ_REF | asOBJ_NOCOUNT | asOBJ_TEMPLATE);
        r.ok(engine->RegisterObjectBehaviour("Box<T>", asBEHAVE_FACTORY, "Box<T>@ f(int&in)", asFUNCTION(dummy),
                                             asCALL_GENERIC),
             "factory");
        r.method("Box<T>", "T& get()");
        r.function("Widget@ makeWidget(int, Colour)");
        r.function("Box<int>@ intBox()");
        r.ok(engine->RegisterFuncdef("void WidgetCallback(Widget@)"), "funcdef");
        r.ok(engine->RegisterGlobalProperty("int widgetCount", &widgetCount), "property");
        // The default namespace applies to what is registered after it, so Sprite and sprite()
        // land in gfx. It is set back to the global one so that nothing registered later ends up
        // there.
        r.ok(engine->SetDefaultNamespace("gfx"), "namespace");
        r.type("Sprite", asOBJ_REF | asOBJ_NOCOUNT);
        r.function("Sprite@ sprite()");
        r.ok(engine->SetDefaultNamespace(""), "namespace");
        // Only the path is put together here; "api" and "server" are not created, so writeApiDocs
        // has to make them before its pages can be read back.
        folder = qvtest::makeTempDir("apidocs") / "api" / "server";
    }
    void TearDown() override
    {
        engine->ShutDownAndRelease();
        // Two parents up from "server" is the temporary folder itself, so the "api" level between
        // them goes too.
        fs::remove_all(folder.parent_path().parent_path());
    }

    std::string page(const std::string& name) const { return qvtest::readFileBytes(folder / name); }

    asIScriptEngine* engine = nullptr;
    fs::path folder;
};

TEST_F(ApiDocsTest, RegisteredTypesAndFunctionsAppearWithTheirDeclarations)
{
    // The result counts the pages that could not be written, so 0 means that all were; the blocked
    // page further down gives 1.
    ASSERT_EQ(writeApiDocs(folder.string(), engine), 0);

    const std::string index = page("index.html");
    EXPECT_NE(index.find("<h1>Quorvane API</h1><ul><li><a href='global.html'>Global</a></li></ul>"), std::string::npos);
    EXPECT_NE(index.find("<li><a href='enum.Colour.html'>Colour</a></li>"), std::string::npos);
    EXPECT_NE(index.find("<li><a href='class.Widget.html'>Widget</a></li>"), std::string::npos);
    // A namespace is joined with a dot in the file name but with :: in the visible text.
    EXPECT_NE(index.find("<li><a href='class.gfx.Sprite.html'>gfx::Sprite</a></li>"), std::string::npos);

    const std::string widget = page("class.Widget.html");
    const std::string link = "<a class='type' href='class.Widget.html'>Widget</a>";
    const std::string point = "<a class='type' href='class.Point.html'>Point</a>";
    // Each entry is a whole list item, so spacing and links are checked together. "const Point
    // &in" comes out as the linked type followed by "& in", while the enum parameter Colour stays
    // plain text.
    for (const std::string& expected : std::initializer_list<std::string>{
             "<h1>Widget</h1>",
             "<li>int size</li>",
             "<li class='method'>bool hasTag(" + point + "& in) const</li>",
             "<li class='method'>" + link + "@ clone() const</li>",
             "<li class='method'>void adopt(const " + link + "@)</li>",
             "<li class='method'>void fill(int& out)</li>",
             "<li class='method'>" + point + "& edit(Colour)</li>",
             "<li class='method'>void store(?& in)</li>",
         })
        EXPECT_NE(widget.find(expected), std::string::npos) << expected << "\n" << widget;

    const std::string global = page("global.html");
    // An instance links to the page of its template: Box<int> opens class.Box.html, with its angle
    // brackets escaped in the visible text. A funcdef is printed without links, even for Widget.
    for (const std::string& expected : std::initializer_list<std::string>{
             "<li>int widgetCount</li>",
             "<li class='method'>" + link + "@ makeWidget(int, Colour)</li>",
             "<li class='method'><a class='type' href='class.Box.html'>Box&lt;int&gt;</a>@ intBox()</li>",
             "<li class='method'><a class='type' href='class.gfx.Sprite.html'>gfx::Sprite</a>@ gfx::sprite()</li>",
             "<li>funcdef void WidgetCallback(Widget@)</li>",
         })
        EXPECT_NE(global.find(expected), std::string::npos) << expected << "\n" << global;

    // The values appear by name in the order of registration; their numbers 1 and 2 are not
    // printed.
    EXPECT_NE(page("enum.Colour.html").find("<ul><li>CL_Red</li><li>CL_Blue</li></ul>"), std::string::npos);
    EXPECT_NE(page("class.Box.html").find("<li class='method'>T& get()</li>"), std::string::npos);
}

// Every href of every page names a page that was written.
TEST_F(ApiDocsTest, EveryLinkOpensAPage)
{
    ASSERT_EQ(writeApiDocs(folder.string(), engine), 0);
    // Captures what stands between the single quotes, so it relies on the pages quoting their
    // attributes that way.
    const std::regex href("href='([^']*)'");
    std::set<std::string> targets;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Kept in a named string because the regex iterators and their matches point into it for
        // the whole loop below.
        const std::string text = page(entry.path().filename().string());
        EXPECT_EQ(text.find('\n'), std::string::npos) << entry.path() << " is one line";
        for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it)
            targets.insert((*it)[1]);
    }
    // Keeps the loop below from passing on an empty set. The fixture alone gives six distinct
    // targets: the global page, Colour, Widget, Point, Box and gfx.Sprite.
    EXPECT_GE(targets.size(), 6u);
    for (const std::string& target : targets)
        EXPECT_TRUE(fs::is_regular_file(folder / target)) << target;
}

// A page that cannot be created costs that page only.
TEST_F(ApiDocsTest, AnUnwritablePageIsSkippedAndTheRestWritten)
{
    // A directory already holding the page's name makes opening a file of that name fail, without
    // depending on file permissions.
    fs::create_directories(folder / "enum.Colour.html");
    EXPECT_EQ(writeApiDocs(folder.string(), engine), 1);
    EXPECT_TRUE(fs::is_regular_file(folder / "index.html"));
    EXPECT_TRUE(fs::is_regular_file(folder / "class.Widget.html"));
    // The index still lists the enum, so in this case one of its links leads to no page.
    EXPECT_NE(page("index.html").find("enum.Colour.html"), std::string::npos);
}

TEST(ApiDocsText, HtmlSpecialCharactersAreEscaped)
{
    // The input holds all five special characters. The & becomes &amp; once, and the entities
    // written for the other characters are not escaped a second time.
    EXPECT_EQ(htmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
}

}
