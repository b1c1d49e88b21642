// Planet build rules: each kind of rule read from a build queues file acts on a planet as its kind says; lists
// are saved and read back to the same bytes.
#include <fstream>

#include "foundation/xml_files.h"
#include "orders/construction/internal/build_rules.h"
#include "orders/construction/internal/structure_constructible.h"
#include "tests/orders/construction_fixture.h"
#include "tests/support/log_capture.h"

using namespace qvtest;

namespace {

// Rules are written as XML text, loaded into the test empire and evaluated against a planet. What
// a rule did is read from the planet's build queue, since a rule that builds only queues an item
// and the structure appears later, when the game runs.
class BuildRules : public ConstructionTest {
protected:
    void SetUp() override
    {
        ConstructionTest::SetUp();
        // The tags set the definitions apart for the rules that search by tag: all four are
        // structures, only the farm carries Food and only the lab carries Science.
        mine = priced(L"Mine", {{L"Ore", 10}}, {L"Structure"});
        farm = priced(L"Farm", {{L"Ore", 10}}, {L"Structure", L"Food"});
        lab = priced(L"Lab", {{L"Ore", 10}}, {L"Structure", L"Science"});
        locked = priced(L"Locked", {}, {L"Structure"});
        // The formula yields 0, so this definition exists and can be named in a rule but is never
        // available to build.
        locked->availability = std::make_unique<Formula>(makeFormula(L"0"));
    }
    // The list "test" of a build queues file whose queue holds `rules`.
    build_priorities* listOf(const std::string& rules)
    {
        // Each call overwrites the same file and loads it into the same empire, so a test should
        // use the returned list before it asks for the next one.
        const std::string path = (home.path() / "build_queues.xml").string();
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the reader opens the file.
        std::ofstream(path) << "<queues><queue id=\"test\">" << rules << "</queue></queues>";
        irr::io::IXMLReader* xml = createXmlReaderFromFile(path);
        loadBuildQueues(*xml, *us);
        // The reader is reference counted and the creating call leaves one reference with the
        // caller, which has to be dropped here.
        xml->drop();
        return us->findBuildList(L"test");
    }
    // The definitions queued on the planet, in order.
    static std::vector<const SubSystemDef*> queued(const objHabitation* planet)
    {
        // Queue items that are not structures are passed over, so a position in the result need
        // not be the position in the build queue.
        std::vector<const SubSystemDef*> defs;
        for (const constructible* item : planet->getBuildQueue())
            if (const auto* structure = dynamic_cast<const StructureConstructible*>(item))
                defs.push_back(structure->getDefinition());
        return defs;
    }
    SubSystemDef *mine = nullptr, *farm = nullptr, *lab = nullptr, *locked = nullptr;
};

// A damaged rule costs that rule and says so with its file and line; another empire's reading of the same file
// (no report file) is silent.
TEST_F(BuildRules, DamagedRulesAreOneLineEachWithTheirLine)
{
    struct Case {
        const char* rule;
        const char* line; // what follows "<file>(3) error "
    };
    // The texts nan and 1e999 are ones that ordinary number parsing can turn into a not-a-number
    // or an infinity, yet both must be refused. A bad number or an unknown rule costs the whole
    // rule, whereas an unknown name in buildRand or removeRand costs only that name.
    const Case cases[] = {
        {"<buildN type=\"Mnie\" count=\"1\"/>", "BQ001: Unknown structure 'Mnie' in buildN: the rule is skipped\n"},
        {"<buildWhenLow by=\"low_pct\" res=\"Food\" threshold=\"nan\" type=\"Farm\"/>",
         "BQ002: threshold=\"nan\" in buildWhenLow is no number: the rule is skipped\n"},
        {"<rebuildRand levelThreshold=\"1e999\"/>",
         "BQ002: levelThreshold=\"1e999\" in rebuildRand is no number: the rule is skipped\n"},
        {"<bulidN type=\"Mine\" count=\"1\"/>", "BQ003: Unknown rule bulidN: it is skipped\n"},
        {"<buildRand><item>Mien</item></buildRand>", "BQ001: Unknown structure 'Mien' in item: the item is skipped\n"},
        {"<removeRand remove=\"Mine,Frm\"/>", "BQ001: Unknown structure 'Frm' in removeRand: it is not removed\n"},
    };
    const std::string path = (home.path() / "damaged_queues.xml").string();
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::ofstream(path) << "<queues>\n<!-- a rule\n  -->  <queue id=\"test\"><waitEmpty/>\n" << c.rule
                            << "\n</queue></queues>\n";
        // The first pass names the report file and expects exactly one line, the second passes
        // null and expects silence. The cast gives both entries the same type, without which the
        // list could not be deduced.
        for (const char* reportFile : {path.c_str(), static_cast<const char*>(nullptr)}) {
            // The log is compared as a whole, so anything left from the previous load would break
            // the match.
            log.clear();
            irr::io::IXMLReader* xml = createXmlReaderFromFile(path);
            loadBuildQueues(*xml, *us, reportFile);
            xml->drop();
            EXPECT_EQ(log.text(), reportFile ? path + "(4) error " + c.line : "");
        }
        ASSERT_NE(us->findBuildList(L"test"), nullptr) << "the rest of the list stands";
    }
}

TEST_F(BuildRules, EachKindActsAsItsRuleSays)
{
    // A case checks two separate results: whether the pass reports that it acted, and which
    // definitions it added to the queue. They can differ: waitEmpty on a busy queue and removeRand
    // both act without queueing anything.
    struct Case {
        const char* name;
        std::string rules;
        float space;                               // structure room of the planet
        std::vector<const SubSystemDef*> built;    // structures it has already
        std::function<void(objHabitation*)> setUp; // states and queue items
        bool acts;
        std::vector<const SubSystemDef*> queues;   // what the pass queues
    };
    // The value is written after the stocking call, so it is the one that stands. The inner
    // function copies both numbers because it runs long after this call has returned.
    auto food = [](float val, float max) { return [=](objHabitation* p) { stock(p, L"Food", max), p->findState(L"Food")->val = val; }; };
    // Worked numbers: with a threshold of 0.25, Food at 10 of 100 is 0.1 and builds, 50 of 100 is
    // 0.5 and does not, and a missing state counts as low. By room, 40 - 0 = 40 is under 50 and
    // builds. One Lab per 4 structures gives none for 3 and two for 8, so with one standing
    // another is queued. Cases with space 1 and one structure are full: only obsolete still queues
    // there, because its replacement takes the place of the old structure.
    const Case cases[] = {
        {"waitEmpty then buildN: builds into an empty queue", "<waitEmpty/><buildN type=\"Mine\" count=\"1\"/>", 4, {}, {}, true, {mine}},
        {"waitEmpty holds while the queue has items", "<waitEmpty/><buildN type=\"Mine\" count=\"1\"/>", 4, {},
         [this](objHabitation* p) { p->addToQueue(new StructureConstructible(farm, p)); }, true, {}},
        {"buildN 1 with one built", "<buildN type=\"Mine\" count=\"1\"/>", 4, {mine}, {}, false, {}},
        {"buildN 3 with two built", "<buildN type=\"Mine\" count=\"3\"/>", 4, {mine, mine}, {}, true, {mine}},
        {"buildN of a locked definition", "<buildN type=\"Locked\" count=\"1\"/>", 4, {}, {}, false, {}},
        {"buildPerN 4 with 3 structures", "<buildPerN per=\"4\" type=\"Lab\"/>", 9, {mine, mine, mine}, {}, false, {}},
        {"buildPerN 4 with 8 structures and one of it", "<buildPerN per=\"4\" type=\"Lab\"/>", 9,
         {mine, mine, mine, mine, mine, mine, mine, lab}, {}, true, {lab}},
        {"buildWhenLow percent below the threshold", "<buildWhenLow by=\"low_pct\" res=\"Food\" threshold=\"0.25\" type=\"Farm\"/>", 4, {}, food(10, 100), true, {farm}},
        {"buildWhenLow percent above the threshold", "<buildWhenLow by=\"low_pct\" res=\"Food\" threshold=\"0.25\" type=\"Farm\"/>", 4, {}, food(50, 100), false, {}},
        {"buildWhenLow without the state", "<buildWhenLow by=\"low_pct\" res=\"Food\" threshold=\"0.25\" type=\"Farm\"/>", 4, {}, {}, true, {farm}},
        {"buildWhenLow by room left", "<buildWhenLow by=\"room\" res=\"Food\" threshold=\"50\" type=\"Farm\"/>", 4, {}, food(0, 40), true, {farm}},
        {"buildSpecial without the tag", "<buildSpecial tag=\"Science\" type=\"Lab\"/>", 4, {mine}, {}, true, {lab}},
        {"buildSpecial with the tag present", "<buildSpecial tag=\"Food\" type=\"Lab\"/>", 4, {farm}, {}, false, {}},
        {"buildRand of missing definitions never builds", "<buildRand><item>Nothing</item><item weight=\"5\">Gone</item></buildRand>", 4, {}, {}, false, {}},
        {"buildRand picks among its items", "<buildRand><item weight=\"0\">Farm</item></buildRand>", 4, {}, {}, true, {farm}},
        {"obsolete replaces below the level", "<obsolete res=\"Food\" level=\"0.5\" replace=\"Mine\" with=\"Farm\"/>", 4, {mine}, food(10, 100), true, {farm}},
        {"obsolete waits above the level", "<obsolete res=\"Food\" level=\"0.5\" replace=\"Mine\" with=\"Farm\"/>", 4, {mine}, food(90, 100), false, {}},
        {"obsolete with isLowLevel false replaces above", "<obsolete res=\"Food\" level=\"0.5\" isLowLevel=\"false\" replace=\"Mine\" with=\"Farm\"/>", 4, {mine}, food(90, 100), true, {farm}},
        {"obsolete on a full planet still replaces", "<obsolete res=\"Food\" level=\"0.5\" replace=\"Mine\" with=\"Farm\"/>", 1, {mine}, food(10, 100), true, {farm}},
        {"obsolete to a locked structure keeps the old one", "<obsolete res=\"Food\" level=\"0.5\" replace=\"Mine\" with=\"Locked\"/>", 4, {mine}, food(10, 100), false, {}},
        {"full planet: buildN", "<buildN type=\"Mine\" count=\"2\"/>", 1, {farm}, {}, false, {}},
        {"full planet: buildWhenLow", "<buildWhenLow by=\"low_pct\" res=\"Food\" threshold=\"0.25\" type=\"Farm\"/>", 1, {mine}, {}, false, {}},
        {"full planet: buildRand", "<buildRand><item>Farm</item></buildRand>", 1, {mine}, {}, false, {}},
        {"full planet: buildSpecial", "<buildSpecial tag=\"Science\" type=\"Lab\"/>", 1, {mine}, {}, false, {}},
        {"removeRand of the only structure's kind", "<removeRand remove=\"Nothing,Mine\"/>", 1, {mine}, {}, true, {}},
        {"removeRand of other kinds", "<removeRand remove=\"Farm\"/>", 1, {mine}, {}, false, {}},
        {"rules outside a queue and unknown elements are ignored", "<unknown/>", 4, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own planet, which is killed at the end, so structures, states and
        // queue items do not carry over.
        objHabitation* p = planet(us, c.space);
        for (const SubSystemDef* def : c.built)
            p->addStructure(def);
        if (c.setUp)
            c.setUp(p);
        // This is taken after the set-up, which may itself queue items, as the Farm in the second
        // waitEmpty case; those must not count as the rule's work.
        const std::vector<const SubSystemDef*> before = queued(p);
        build_priorities* list = listOf(c.rules);
        // An assertion that stops the test is needed here, because the next line goes through the
        // pointer.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->evaluate(p), c.acts);
        const std::vector<const SubSystemDef*> after = queued(p);
        // Skipping as many entries as were there before leaves the new ones. This relies on rules
        // appending to the end of the queue and taking nothing out during the pass.
        std::vector<const SubSystemDef*> added(after.begin() + ptrdiff_t(before.size()), after.end());
        EXPECT_EQ(added, c.queues);
        p->kill(true);
    }
}

TEST_F(BuildRules, AReplacementRemovesTheOldStructureAfterQueueingTheNewOne)
{
    // There is room for one structure and the Mine fills it, so the Farm can only be finished if
    // the Mine makes way.
    objHabitation* p = planet(us, 1);
    p->addStructure(mine);
    stock(p, L"Food", 100);
    // The Ore covers the Farm's price of 10; without it the queued item could not be paid for.
    stock(p, L"Ore", 100);
    // Food at 0 of 100 lies below the level of 0.5, which makes the rule fire.
    p->findState(L"Food")->val = 0;
    ASSERT_TRUE(listOf("<obsolete res=\"Food\" level=\"0.5\" replace=\"Mine\" with=\"Farm\"/>")->evaluate(p));
    // The evaluation has only queued the work, so the game must run before the Farm stands.
    ASSERT_TRUE(runUntil([&] { return p->hasStructure(farm); }, 200, 0.1f));
    EXPECT_FALSE(p->hasStructure(mine));
    EXPECT_EQ(p->getStructureTotal(), 1u);
}

TEST_F(BuildRules, TheGovernorBuildsFromTheDefaultListOnceASecond)
{
    // No rule is evaluated by hand in this test: switching the governor on has to be enough to get
    // the Mine queued and built.
    objHabitation* p = planet(us, 4);
    stock(p, L"Ore", 100);
    {
        const std::string path = (home.path() / "build_queues.xml").string();
        // The governor takes the list with the id "default", so the file is written here instead
        // of through the helper, which names its list "test".
        std::ofstream(path) << "<queues><queue id=\"default\"><buildN type=\"Mine\" count=\"1\"/></queue></queues>";
        irr::io::IXMLReader* xml = createXmlReaderFromFile(path);
        loadBuildQueues(*xml, *us);
        xml->drop();
    }
    p->setUseGovernor(true);
    // Ten steps of 0.05 make half a second, which is short of the governor's first turn.
    run(10, 0.05f);
    EXPECT_TRUE(p->getBuildQueue().empty()) << "not before a second has passed";
    EXPECT_TRUE(runUntil([&] { return p->hasStructure(mine); }, 200, 0.1f));
}

TEST_F(BuildRules, AScriptRuleWithoutItsFunctionIsReportedAndLeftOut)
{
    LogCapture log;
    build_priorities* list = listOf("<script call=\"nowhere::decide\"/><buildN type=\"Mine\" count=\"1\"/>");
    // The rule gives only the function's qualified name; the lookup adds the signature, a function
    // that takes a planet and returns a bool, and the report shows the full declaration.
    EXPECT_NE(log.text().find("Unable to find 'bool nowhere::decide(Planet@)'"), std::string::npos);
    objHabitation* p = planet(us);
    // The new planet has no Mine, so the buildN rule has something to do and a true result can
    // only come from it.
    EXPECT_TRUE(list->evaluate(p)) << "the rule after it still runs";
}

TEST_F(BuildRules, ListsSaveAndLoadToIdenticalBytes)
{
    // The names used by the rules are interned before the first save, so both saves and the load
    // work with the same common strings.
    internCommonString(L"Food");
    internCommonString(L"Science");
    // The list holds one rule of each of nine kinds, mostly with values other than the simplest
    // ones, such as a level that is no percentage and an item with its own weight.
    build_priorities* list = listOf(
        "<waitEmpty/><buildN type=\"Mine\" count=\"2\"/><buildPerN per=\"3\" type=\"Lab\"/>"
        "<buildWhenLow by=\"low_pct\" res=\"Food\" threshold=\"0.3\" type=\"Farm\"/>"
        "<obsolete res=\"Food\" level=\"2\" isPercent=\"false\" replace=\"Mine\" with=\"Farm\"/>"
        "<buildRand><item weight=\"2\">Mine</item><item>Lab</item></buildRand><rebuildRand levelThreshold=\"1.5\"/>"
        "<buildSpecial tag=\"Science\" type=\"Lab\"/><removeRand remove=\"Lab,Mine\"/>");
    const std::string first = saveBytes([&](SaveFileWriter& out) { list->save(out); });
    std::unique_ptr<build_list> loaded;
    // The list read back belongs to the test and is freed with the pointer, unlike the one from
    // the helper, which is never deleted here.
    loadBack([&](SaveFileReader& in) { loaded.reset(readBuildList(in)); });
    ASSERT_EQ(loaded->rules.size(), 9u);
    // Equal bytes show that no field was lost or altered by loading, which the number of rules
    // alone would not reveal.
    EXPECT_EQ(first, saveBytes([&](SaveFileWriter& out) { loaded->save(out); }));

    // A saved definition id that names nothing is refused where the rule needs it.
    saveBytes([&](SaveFileWriter& out) {
        out.write(uint16_t(1));
        out.write(uint32_t(1));
        // This is the id that matches no definition; the values around it only make up the rest of
        // the record.
        out.write(uint32_t(0xDEAD));
        out.write(uint32_t(1));
    });
    // Loading reads what was saved last, so the hand-made record has to be written directly before
    // this.
    loadBack([&](SaveFileReader& in) {
        try {
            // This is reached in full only if the load wrongly succeeds; the list is then freed
            // and the failure recorded.
            delete readBuildList(in);
            ADD_FAILURE() << "an unknown definition was accepted";
        } catch (const SaveFileError& e) {
            // The code is checked too, so a save error raised for some other reason does not pass
            // for the refusal of the id.
            EXPECT_EQ(e.code, 5);
        }
    });
}

} // namespace
