// "Game Data/PlanetTypes.xml": types and conditions, matching by tags, the error lines, lookups, and the random
// draw of a type from an empty or all-constructed table.
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/planet_types.h"

using namespace qvtest;

namespace {

// Checks the planet type table by writing small XML files, loading them and asking the lookups
// what came out. The table is shared by the whole program rather than held by the fixture, so load
// empties it before reading and TearDown empties it after each test. Tests that begin without a
// load count on finding it empty. What the loader logs is part of the result: load returns it, and
// tests compare it word for word. The fake graphics supplies the material names that count as
// loaded.
class PlanetTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerThreadRandom();
        // These three names pass the material check; the error cases use a name outside this list
        // to make it fail.
        graphics.materials = {L"rock_low", L"rock_empty", L"rock_colony"};
        graphicsLink.install(&graphics);
    }
    void TearDown() override
    {
        unloadPlanetTypes();
        graphicsLink.install(nullptr);
    }
    // Loads `xml` as the whole file; returns what was logged.
    std::string load(const std::string& xml)
    {
        const std::filesystem::path path = home.path() / "PlanetTypes.xml";
        writeFileBytes(path, xml);
        // Capturing starts before the unload, so the returned text covers the unload and the load
        // together.
        LogCapture log;
        // Without this a second load in one test would add to the first. The error cases all
        // define a type z, and from the second case on it would be reported as a duplicate.
        unloadPlanetTypes();
        loadPlanetTypes(path.string());
        return log.text();
    }
    // Keeps the order of the list, so comparisons against it check the sorting as well as the
    // contents.
    std::vector<std::wstring> ids(const std::vector<planetCondition*>& list)
    {
        std::vector<std::wstring> out;
        for (const planetCondition* c : list)
            out.push_back(c->id);
        return out;
    }

    FakeGraphics graphics;
    TempHome home;
};

// Four conditions for the matching tests: one with a single tag, one with a space after the comma,
// one with neither tags nor type, and one that asks for a tag the test types lack.
const char* const conditions = "<conditions>"
                               "<cond id=\"rich\" type=\"positive\"><tags>rock</tags><desc>Rich ground</desc></cond>"
                               "<cond id=\"storms\" type=\"negative\"><tags>air, rock</tags></cond>"
                               "<cond id=\"any\"/>"
                               "<cond id=\"deep\" type=\"positive\"><tags>rock,water</tags></cond>"
                               "</conditions>";

TEST_F(PlanetTypes, ConditionsMatchTypesWhoseTagsHoldAllOfTheirs)
{
    const std::string log = load(std::string("<types>") + conditions +
                                 "<physical><tag name=\"stony\"><condition_tags>rock,air</condition_tags>"
                                 "<atmos visible=\"false\"/><constructed/></tag>"
                                 "<tag name=\"plain\"/></physical></types>");
    EXPECT_EQ(log, "");
    const PlanetPhysicalType* stony = findPlanetTypeByName(L"stony");
    ASSERT_NE(stony, nullptr);
    // The type holds rock and air. That covers rich and storms, and a condition without tags asks
    // for nothing, so any fits too; deep fails for want of water. The list is in order of id, not
    // in file order.
    EXPECT_EQ(ids(stony->allConditions), (std::vector<std::wstring>{L"any", L"rich", L"storms"}));
    EXPECT_EQ(ids(stony->positiveConditions), (std::vector<std::wstring>{L"rich"}));
    // A condition without a type attribute is filed with the negative ones, which is how any gets
    // here.
    EXPECT_EQ(ids(stony->negativeConditions), (std::vector<std::wstring>{L"any", L"storms"}));
    EXPECT_FALSE(stony->atmosphereVisible);
    EXPECT_TRUE(stony->constructed);
    EXPECT_TRUE(stony->hasTag(L"air"));
    EXPECT_FALSE(stony->hasTag(L"water"));
    EXPECT_TRUE(findPlanetTypeByName(L"plain")->allConditions.empty()) << "no condition_tags: no conditions";
    EXPECT_EQ(findPlanetCondition(L"rich")->description, L"Rich ground");
    EXPECT_TRUE(findPlanetCondition(L"storms")->hasTag(L"air"));
}

// Matching happens while a type is read, against the conditions known by then. Conditions further
// down the file are still loaded and counted, but types already read do not get them, so the file
// must list conditions first.
TEST_F(PlanetTypes, ConditionsReadAfterTheTypesMatchNothing)
{
    load(std::string("<types><physical><tag name=\"stony\"><condition_tags>rock</condition_tags></tag></physical>") +
         conditions + "</types>");
    EXPECT_EQ(getPlanetConditionCount(), 4u);
    EXPECT_TRUE(findPlanetTypeByName(L"stony")->allConditions.empty());
}

TEST_F(PlanetTypes, EachProblemHasItsLogLine)
{
    // Each case breaks one thing, and the whole log must equal its one line. The three material
    // cases fault low, empty and colony in turn while the other two names stay good, which shows
    // that each is checked by itself. In the hook case the reported signature has one float for
    // each argument counted.
    struct Case {
        const char* xml;
        const char* line;
    } cases[] = {
        {"<physical><tag name=\"a\"/><tag name=\"a\"/></physical>", "Duplicate planet type 'a'\n"},
        {"<conditions><cond id=\"c\"/><cond id=\"c\"/></conditions>", "Duplicate planet condition c\n"},
        {"<physical><tag name=\"a\"><mat low=\"nope\" empty=\"rock_empty\" colony=\"rock_colony\"/></tag>"
         "</physical>",
         "Planet Low Material 'nope' is not loaded\n"},
        {"<physical><tag name=\"a\"><mat low=\"rock_low\" empty=\"nope\" colony=\"rock_colony\"/></tag></physical>",
         "Planet Empty Material 'nope' is not loaded\n"},
        {"<physical><tag name=\"a\"><mat low=\"rock_low\" empty=\"rock_empty\" colony=\"nope\"/></tag></physical>",
         "Planet Colonized Material 'nope' is not loaded\n"},
        // Arguments 0 and 2 without 1: one argument.
        {"<conditions><cond id=\"c\"><hook func=\"planet::adjust\" arg0=\"1\" arg2=\"3\"/></cond></conditions>",
         "Error finding function 'void adjust(subSystem@,SubSystemEvalMode,float)'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A type of its own, so that only the case's own problem is reported.
        EXPECT_EQ(load(std::string("<t><physical><tag name=\"z\"/></physical>") + c.xml + "</t>"), c.line);
    }
}

// A file that is there but defines no type leaves every planet on the placeholder: one line says so.
TEST_F(PlanetTypes, AFileWithoutTypesSaysSo)
{
    const std::string path = (home.path() / "PlanetTypes.xml").string();
    // An empty physical element, or conditions alone, do not count as defining a type. The line
    // names position 1 in both cases, although the second file runs over several lines.
    for (const char* xml : {"<t/>", "<t>\n<physical></physical>\n<conditions><cond id=\"c\"/></conditions></t>"}) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(load(xml),
                  path + "(1) error PT001: The file defines no planet type: every planet takes the placeholder\n");
    }
}

// A repeated name must not change the entry that came first. The constructed mark inside the
// second a is skipped with it, reading resumes at b, whose own mark counts, and conditions follow
// the same rule.
TEST_F(PlanetTypes, ADuplicatePassesOverEverythingUpToTheNextOne)
{
    load("<t><physical><tag name=\"a\"/><tag name=\"a\"><constructed/></tag><tag name=\"b\"><constructed/></tag>"
         "</physical><conditions><cond id=\"c\"/><cond id=\"c\"><constructed/></cond></conditions></t>");
    EXPECT_FALSE(findPlanetTypeByName(L"a")->constructed);
    EXPECT_TRUE(findPlanetTypeByName(L"b")->constructed);
    EXPECT_FALSE(findPlanetCondition(L"c")->constructed);
    EXPECT_EQ(getPlanetTypeCount(), 2u);
}

// An index is a place in the sorted names, not in the file: mid is written first and gets 2.
// Loading a further name can therefore shift the indexes of others. An unknown name gives -1, and
// an index past the end gives a null pointer.
TEST_F(PlanetTypes, TypesAreFoundByTheirPlaceInNameOrder)
{
    load("<t><physical><tag name=\"mid\"/><tag name=\"Zed\"/><tag name=\"alpha\"/></physical>"
         "<atmosphere><mat name=\"haze\"/><mat name=\"clouds\"/></atmosphere></t>");
    EXPECT_EQ(findPlanetPhysicalType(L"Zed"), 0) << "capitals sort first";
    EXPECT_EQ(findPlanetPhysicalType(L"alpha"), 1);
    EXPECT_EQ(findPlanetPhysicalType(L"mid"), 2);
    EXPECT_EQ(findPlanetPhysicalType(L"none"), -1);
    EXPECT_EQ(*getPlanetType(1)->name, L"alpha");
    EXPECT_EQ(getPlanetType(3), nullptr);
    // Atmosphere materials are not sorted: haze stays ahead of clouds, as in the file.
    EXPECT_EQ(getAtmosphereMaterials(), (std::vector<std::wstring>{L"haze", L"clouds"}));
}

// An absent file is accepted in silence and leaves the table empty, unlike a file that is there
// but defines no type, which gets an error line.
TEST_F(PlanetTypes, AMissingFileLoadsAndSaysNothing)
{
    LogCapture log;
    loadPlanetTypes((home.path() / "absent.xml").string());
    EXPECT_EQ(getPlanetTypeCount(), 0u);
    EXPECT_EQ(log.text(), "");
}

// An empty table, or one of constructed types only, never divides by zero or draws for ever.
TEST_F(PlanetTypes, TheDrawSurvivesAnEmptyOrAllConstructedTable)
{
    LogCapture log;
    EXPECT_EQ(drawPlanetType(true), placeholderPlanetType());
    EXPECT_EQ(drawPlanetType(false), placeholderPlanetType());
    EXPECT_EQ(*placeholderPlanetType()->name, L"Unknown");
    // Two draws from the empty table, one for each argument value, leave a single line.
    EXPECT_EQ(log.text(), "No planet types are loaded: planets take the placeholder type\n") << "logged once";

    load("<t><physical><tag name=\"ring\"><constructed/></tag><tag name=\"dock\"><constructed/></tag>"
         "</physical></t>");
    // The capture still holds the line about the empty table, which would spoil the exact
    // comparison below.
    log.clear();
    // Passing true asks for a type that is not constructed. With none to be had, the draw falls
    // back to a constructed one, and three draws log that once.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(drawPlanetType(true)->constructed);
    EXPECT_EQ(log.text(), "Every planet type is constructed: a constructed type is used\n");

    load("<t><physical><tag name=\"ring\"><constructed/></tag><tag name=\"rock\"/></physical></t>");
    // With one ordinary type in the table, the draw must land on it each time. Were ring let in on
    // equal terms, 50 draws in a row without it would be next to impossible.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(*drawPlanetType(true)->name, L"rock");
}

} // namespace
