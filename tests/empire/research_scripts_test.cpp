// Scripts on the research web: the ResearchWeb handle with its lock and its refusals, targets set and read on the
// server's web and through a client's mirror, and what technologies and items tell scripts on each engine.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <algorithm>

#include <irrlicht/vector2d.h>

#include "app/game_settings.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/CWebItem.h"
#include "empire/research/internal/research_message.h"
#include "empire/research/internal/research_sync.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "foundation/wire_encodings.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "tests/empire/diplomacy_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"

using namespace AngelScript;
using namespace qvtest;
using namespace research;

namespace {

// Builds short AngelScript snippets on the server and client engines, runs them and compares the
// notes they leave and the exception they end with. The fixture sets up the engines, loads the
// three technologies below and adds two empires; the cases then go through expectCases, which also
// checks that the research lock is free again. The webs outlive a single snippet, so within one
// test later cases see what earlier ones changed. The client test replaces Vask's web with a
// mirror filled from join data and decodes the target request that its script sends.
const char* const techText = "Technology: Alpha\nName: \"Alpha Works\"\nDescription: \"The first\"\nIcon: alpha_icon\n"
                             "Position: 2, 3\nStartLevel: 1\nMaxLevel: 5\nCost: 10 * Techs.NextLevel\n"
                             "Link: Beta[15]\nLink: Gamma[25]\nTags: Basic\n\n"
                             "Technology: Beta\nMaxLevel: 3\nCost: 40\n\n"
                             "Technology: Gamma\nCost: 30\n";

// "a" is Vask (ID 1), "b" Tellin (ID 2) on the server engine; "yn" writes a flag.
const char* const prelude = "Empire@ a() { return getEmpireByID(1); }\nEmpire@ b() { return getEmpireByID(2); }\n"
                            "string yn(bool v) { return v ? \"y\" : \"n\"; }\n";
// Client snippets reach their empires through getActiveEmpire and getPlayerEmpire, so only the
// flag writer is needed here.
const char* const clientPrelude = "string yn(bool v) { return v ? \"y\" : \"n\"; }\n";

// Compared with the whole exception text, so a new wording in the handle must be repeated here.
const char* const unprepared = "ResearchWeb needs prepared before use";

// The engine passes raw memory for a new value, so the vector is constructed in place there and
// nothing is allocated.
void newPos(irr::core::vector2df* memory) { new (memory) irr::core::vector2df(0, 0); }

// The design library's types that the technology members name.
void addDesignStandIns()
{
    // Registered in the phase for type names, so that member declarations made later can name the
    // type. As a reference type without counting it needs no size and no add or release
    // behaviours.
    addScriptRegistrar(ScriptPhase::typeNames, [] {
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
            engine->RegisterObjectType("subSystemDef", 0, asOBJ_REF | asOBJ_NOCOUNT);
    });
    addScriptRegistrar(ScriptPhase::valueTypes, [] {
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
            // The size and flags must describe the C++ vector exactly: the engine copies it as
            // plain bytes, and the all-floats flag tells it how native calls pass and return the
            // type by value.
            engine->RegisterObjectType("pos2df", sizeof(irr::core::vector2df),
                                       asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<irr::core::vector2df>() |
                                           asOBJ_APP_CLASS_ALLFLOATS);
            engine->RegisterObjectBehaviour("pos2df", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(newPos),
                                            asCALL_CDECL_OBJLAST);
            engine->RegisterObjectProperty("pos2df", "float x", asOFFSET(irr::core::vector2df, X));
            engine->RegisterObjectProperty("pos2df", "float y", asOFFSET(irr::core::vector2df, Y));
        }
    });
}

// Scripts call this through the function registered in SetUp, and expectCases calls it directly
// after each snippet. A null empire counts as unlocked.
bool researchLocked(const empire* e) { return e && e->memberLock(lockResearch).writerIsActive(); }

class ResearchScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearScriptNotes();
        setUpEmpireEngines(addDesignStandIns);
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
            engine->RegisterGlobalFunction("bool researchLocked(const Empire@)", asFUNCTION(researchLocked),
                                           asCALL_CDECL);
        // Loaded before the empires are added, because their webs hold an item for each of these
        // technologies.
        loadTechnologies(data.write("Game Data/Technologies/t.txt", techText));
        // Keeps link costs as written in the text, so that the second link of Alpha costs exactly
        // the 25 the tests expect. It has to be set before the empires get their webs.
        setGameSetting(L"RES_RANDOMIZE_LINKS", 0);
        game = std::make_unique<GameEmpires>();
        e = game->add(1, L"Vask");
        other = game->add(2, L"Tellin");
        // Drops what the setup logged, so that the text shown for a snippet that does not build is
        // about that snippet.
        log.clear();
    }
    void TearDown() override
    {
        // The two global pointers are cleared while their empires still exist. The empires go
        // before the technologies, since web items and links point at the registry's descriptors.
        setActiveEmpire(nullptr);
        setPlayerEmpire(nullptr);
        game.reset();
        releaseEmpireEngines();
        clearTechnologies();
        gameSettings().clear();
    }

    struct Case {
        const char* code; // the body of "int f()", which notes what it sees
        std::vector<std::string> notes;
        const char* exception;
    };
    // A snippet that does not build ends the remaining cases of this call. The lock check also
    // follows snippets that ended in an exception, but it looks at the first empire only.
    void expectCases(asIScriptEngine* engine, const char* start, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            clearScriptNotes();
            const SnippetRun run = runSnippet(engine, std::string(start) + "int f() {\n" + quoted(c.code) + "\nreturn 0; }");
            ASSERT_TRUE(run.built) << c.code << "\n" << log.text();
            EXPECT_EQ(run.exception, c.exception) << c.code;
            EXPECT_EQ(scriptNotes(), c.notes) << c.code;
            EXPECT_FALSE(researchLocked(e)) << "the handle gave its lock back: " << c.code;
        }
    }
    // The snippets write texts in single quotes, which read better inside C++ literals.
    static std::string quoted(std::string code)
    {
        // Replaces every single quote, so a snippet cannot contain an apostrophe in its texts.
        std::replace(code.begin(), code.end(), '\'', '"');
        return code;
    }
    // Tells whether an engine knows the members a snippet names. Code that builds is also run, and
    // no prelude is put before it, so helpers such as yn are not available.
    bool builds(asIScriptEngine* engine, const std::string& code)
    {
        return runSnippet(engine, "int f() { " + quoted(code) + " return 0; }").built;
    }
    // Looked up on each call, so after the client test swaps the web this returns the mirror.
    IWeb& web() { return *e->researchWeb; }

    DataFolder data;
    LogCapture log;
    std::unique_ptr<GameEmpires> game;
    empire* e = nullptr;
    empire* other = nullptr;
};

// The empty note lists show that the refusal comes before anything is noted. Even an unknown name
// such as Nothing gives the same exception, and preparing with null makes a prepared handle
// unprepared again.
TEST_F(ResearchScripts, AnUnpreparedHandleRefusesEveryMember)
{
    expectCases(scriptState.serverEngine, prelude,
                {
                    {"ResearchWeb w; note('' + w.getVisibleCount());", {}, unprepared},
                    {"ResearchWeb w; w.prepare(null); note('' + w.getResearchRate());", {}, unprepared},
                    {"ResearchWeb w; w.setResearchRate(2);", {}, unprepared},
                    {"ResearchWeb w; w.setActiveTech('Alpha');", {}, unprepared},
                    {"ResearchWeb w; w.setActiveTech(getWebItemDesc('Alpha'), 1);", {}, unprepared},
                    {"ResearchWeb w; int l; w.getActiveTech(l);", {}, unprepared},
                    {"ResearchWeb w; w.isTechVisible('Alpha');", {}, unprepared},
                    {"ResearchWeb w; w.getItem(getWebItemDesc('Alpha'));", {}, unprepared},
                    {"ResearchWeb w; w.addPoints('Alpha', 5);", {}, unprepared},
                    {"ResearchWeb w; w.markAsVisible('Nothing');", {}, unprepared},
                    {"ResearchWeb w; w.prepare(a()); w.prepare(null); w.getVisibleCount();", {}, unprepared},
                });
}

// An AI's view: targets only among what the empire sees, items of visible technologies, points anywhere; the
// handle holds the research lock while it is prepared, and one empire's at a time.
TEST_F(ResearchScripts, ServerScriptsReadAndSetTargets)
{
    // The order matters, because the cases share the webs. The third uses the second empire, which
    // has no target yet, to show that refused targets leave null and -1. The visible count of 1 is
    // read before the fifth case, where 40 points pay Beta's cost of 40 and raise it to level 1
    // although it was not visible; getItem, which gave null for it before, then returns it.
    expectCases(
        scriptState.serverEngine, prelude,
        {
            {"ResearchWeb w; w.prepare(a()); w.setActiveTech('Alpha'); int l = 5;\n"
             "note(w.getActiveTech(l).descriptor.id + ' ' + l);",
             {"Alpha -1"},
             ""},
            {"ResearchWeb w; w.prepare(a()); w.setActiveTech(getWebItemDesc('Alpha'), 1); int l;\n"
             "note(w.getActiveTech(l).descriptor.id + ' ' + l);",
             {"Alpha 1"},
             ""},
            {"ResearchWeb w; w.prepare(b()); w.setActiveTech('Beta'); w.setActiveTech('Nothing', 1);\n"
             "w.setActiveTech(null); w.setActiveTech(getWebItemDesc('Gamma'), 0); int l = 5;\n"
             "note(yn(w.getActiveTech(l) is null) + ' ' + l);",
             {"y -1"},
             ""},
            {"ResearchWeb w; w.prepare(a());\n"
             "note(w.getVisibleCount() + ' ' + yn(w.isTechVisible('Alpha')) + yn(w.isTechVisible('Beta')) +\n"
             "  yn(w.isTechVisible(null)) + yn(w.getItem('Beta') is null) + yn(w.getItem(null) is null) + ' ' +\n"
             "  int(w.getItem(getWebItemDesc('Alpha')).level));",
             {"1 ynnyy 1"},
             ""},
            {"ResearchWeb w; w.prepare(a());\n"
             "note(yn(w.addPoints('Beta', 40)) + yn(w.addPoints(null, 5)) + yn(w.addPoints('Nothing', 5)) + ' ' +\n"
             "  int(w.getItem('Beta').level));\n"
             "w.markAsVisible('Gamma'); w.markAsVisible('Nothing'); note(yn(w.isTechVisible('Gamma')));",
             {"ynn 1", "y"},
             ""},
            {"ResearchWeb w; w.prepare(a()); w.setResearchRate(2.5); note('' + int(w.getResearchRate() * 10));",
             {"25"},
             ""},
            {"ResearchWeb w; note(yn(researchLocked(a()))); w.prepare(a()); note(yn(researchLocked(a())));\n"
             "w.prepare(b()); note(yn(researchLocked(a())) + yn(researchLocked(b())));",
             {"n", "y", "ny"},
             ""},
        });
    // The second case set Alpha with link 1 and the sixth the rate; no later case on this web
    // changes either.
    int32_t link = 0;
    EXPECT_EQ(web().getActiveTech(link)->getDescriptor()->getId(), L"Alpha") << "the scripts changed the web";
    EXPECT_EQ(link, 1);
    EXPECT_EQ(web().getResearchRate(), 2.5);
}

// Technologies are numbered in the order of the text, so index 1 is Beta and index 3 is past the
// end. A link index beyond the last, here 4, gives the same name as link 0.
TEST_F(ResearchScripts, TechnologiesAndItemsDescribeThemselves)
{
    // Alpha starts at level 1, so its cost is 10 times the next level, 2, which makes 20. Asking
    // for link 9 overwrites both -1 values with 0, while link 1 reports 0 paid of 25.
    expectCases(scriptState.serverEngine, prelude,
                {
                    {"const WebItemDesc@ d = getWebItemDesc('Alpha');\n"
                     "note(d.id + '|' + d.name + '|' + d.desc + '|' + d.icon + '|' + d.linkCount + '|' +\n"
                     "  yn(d.hasTag('Basic')) + yn(d.hasTag('Rare')) + yn(d.hasTag(null)));\n"
                     "note(d.getLinkName(0) + d.getLinkName(1) + d.getLinkName(4) + '|' + d.getTieCount() +\n"
                     "  d.getTieLevel(3) + yn(d.getTie(0) is null) + '|' + int(d.position.x) + int(d.position.y));\n"
                     "note(getWebItemDescCount() + yn(getWebItemDesc(3) is null) + yn(getWebItemDesc('Nope') is null) +\n"
                     "  getWebItemDesc(1).id);",
                     {"Alpha|Alpha Works|The first|alpha_icon|2|ynn", "GuessHunchGuess|00y|23", "3yyBeta"},
                     ""},
                    // On the server every link's end is known, paid or not.
                    {"ResearchWeb w; w.prepare(a()); const WebItem@ i = w.getItem('Alpha');\n"
                     "float l, p, c, m; i.getLevels(l, p, c, m); float paid = -1, cost = -1; i.getLinkLevels(9, paid, cost);\n"
                     "note(int(l) + ' ' + int(p) + ' ' + int(c) + ' ' + int(m) + ' ' + int(paid) + int(cost));\n"
                     "i.getLinkLevels(1, paid, cost);\n"
                     "note(int(paid) + ' ' + int(cost) + ' ' + i.getLinkEnd(0).descriptor.id + yn(i.getLinkEnd(9) is null));",
                     {"1 0 20 5 00", "0 25 Betay"},
                     ""},
                });
    // The snippet has to fail at the build, so its null item handle is never used.
    EXPECT_FALSE(builds(scriptState.serverEngine, "getWebItemDesc(0); WebItem@ i; i.getPossibleLinkEnd(0);"))
        << "possible ends are the client's";
}

// A client's interface script works on the mirror of the empire its user views: its target goes to the server as
// a request, and a link's end shows once the server says the link is paid.
TEST_F(ResearchScripts, ClientScriptsWorkOnTheViewedEmpiresMirror)
{
    FakeNetwork net(true, false);
    CommandLoopback client;
    client.client = true;
    BitStream join;
    // The join data must be written before the swap below, because the same empire plays both
    // server and client and its server web is destroyed when the mirror takes its place.
    writeWebItems(join, web());
    e->researchWeb = std::make_unique<CNetworkedWeb>();
    BitStream joinIn(join.GetData(), join.GetNumberOfBytesUsed(), false);
    readWebItems(joinIn, *e);
    setActiveEmpire(e);
    // The user owns Tellin but views Vask, so the cases can tell the two apart: preparing with the
    // player's own empire leaves the handle unprepared.
    setPlayerEmpire(other);

    auto& mirror = static_cast<CNetworkedWeb&>(web());
    // This is the mirror's item for Alpha, whose link 1 leads to Gamma. Paying 25 of 25 makes that
    // end visible to scripts, while link 0 stays at 0 of 15.
    CWebItem& gamma = *mirror.mirrorItem(findTechnology(L"Alpha"));
    gamma.getLink(1).paid = 25;
    gamma.getLink(1).end = mirror.getItem(findTechnology(L"Gamma"));
    gamma.getLink(0).end = mirror.getItem(findTechnology(L"Beta")); // known here, not yet paid

    // The request for Alpha shows on the mirror at once, and the one for Beta then changes
    // nothing. In the last case getLinkEnd hides Beta although the mirror holds it, and
    // getPossibleLinkEnd still names it; index 2 is past Alpha's two links.
    expectCases(scriptState.clientEngine, clientPrelude,
                {
                    {"ResearchWeb w; w.prepare(getPlayerEmpire()); w.getVisibleCount();", {}, unprepared},
                    {"ResearchWeb w; w.prepare(getActiveEmpire()); w.setActiveTech('Alpha', 1); w.setActiveTech('Beta');\n"
                     "int l; note(w.getActiveTech(l).descriptor.id + ' ' + l + ' ' + w.getVisibleCount());",
                     {"Alpha 1 1"},
                     ""},
                    {"ResearchWeb w; w.prepare(getActiveEmpire()); const WebItem@ i = w.getItem('Alpha');\n"
                     "note(yn(i.getLinkEnd(0) is null) + i.getLinkEnd(1).descriptor.id + ' ' +\n"
                     "  i.getPossibleLinkEnd(0).descriptor.id + yn(i.getPossibleLinkEnd(2) is null));",
                     {"yGamma Betay"},
                     ""},
                });
    // These three members build on the server engine, as the cases above show, but are not
    // registered for clients.
    EXPECT_FALSE(builds(scriptState.clientEngine, "ResearchWeb w; w.setResearchRate(1);"));
    EXPECT_FALSE(builds(scriptState.clientEngine, "ResearchWeb w; w.addPoints('Alpha', 1);"));
    EXPECT_FALSE(builds(scriptState.clientEngine, "ResearchWeb w; w.markAsVisible('Alpha');"));

    ASSERT_EQ(client.sent.size(), 1u) << "one request: Beta is not visible";
    BitStream sent(client.sent[0].bytes.data(), client.sent[0].bytes.size(), false);
    uint8_t id = 0, empireId = 0, code = 0;
    std::wstring technology;
    uint16_t link = 0;
    // The fields are read in the order they were written, and the chain stops at the first one
    // that is missing.
    ASSERT_TRUE(sent.Read(id) && sent.Read(empireId) && sent.Read(code) && readWideString(sent, technology) &&
                sent.Read(link));
    EXPECT_EQ(id, researchMessageId);
    // The request names the viewed empire, Vask, and not the player's own, which has ID 2.
    EXPECT_EQ(empireId, 1);
    EXPECT_EQ(code, researchRequestCode);
    EXPECT_EQ(technology, L"Alpha");
    EXPECT_EQ(link, 1);
}

} // namespace
