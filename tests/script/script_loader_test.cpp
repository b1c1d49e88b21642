// The session loader: its stages over real script lists, the resource handshake, the rule settings and the
// compiler messages.
#include <angelscript.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/data_files.h"
#include "foundation/formula.h"
#include "foundation/thread_data.h"
#include "foundation/threads.h"
#include "script/rule_settings.h"
#include "script/script_registrars.h"
#include "script/script_engines.h"
#include "script/script_links.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "script/scripted_gui_manager.h"
#include "script/internal/scripted_manager.h"
#include "tests/script/script_host_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// The loader makes its own engines: this fixture only gives it a working folder and a captured log.
class ScriptLoader : public ScriptHostFixture {
protected:
    // The base set-up runs first, because the files below are written relative to its temporary
    // folder. The script lists and data file rows are then filled in as input for a load that each
    // test starts itself.
    void SetUp() override
    {
        ScriptHostFixture::SetUp();
        releaseScriptEngines(); // the loader creates the session's engines itself
        // Gives back this thread's contexts of the engines just released, so that none of them is
        // used with the loader's new engines.
        initThreadData();
        write("Game Data/scripts/server/rules.as", "void init() {}\n");
        write("Game Data/scripts/shared/common.as", "int shared() { return 3; }\n");
        // The include climbs from the client folder to the shared one. It stands after the
        // function that needs it, which works because AngelScript resolves global functions
        // regardless of their order.
        write("Game Data/scripts/client/view.as", "int view() { return shared(); }\n#include \"/../shared/common.as\"\n");
        write("Game Data/gui/panel.as", "void tick(float) {}\n");
        ScriptLoadLists& lists = scriptState.scriptLoadLists;
        // The shared file is in both the server and the client list, so each engine has to build
        // its own module from it.
        lists.serverScripts = {"Game Data/scripts/server/rules.as", "Game Data/scripts/shared/common.as"};
        lists.clientScripts = {"Game Data/scripts/client/view.as", "Game Data/scripts/shared/common.as"};
        lists.guiScripts = {"Game Data/gui/panel.as"};
        // The lists keep a pointer to the fixture's own registry. The base TearDown resets the
        // lists while the fixture, and so the registry, still exists.
        lists.gameSettings = &settings;
        // One row before the graphics resources and one after, as the libraries above register theirs.
        registerDataFile({"effects", DataPhase::effects, nullptr, "fx.txt", [](const std::string&) { ++effects; },
                          nullptr});
        registerDataFile({"technologies", DataPhase::technologies, nullptr, "tech.txt",
                          [](const std::string&) { ++technologies; }, nullptr});
        // The counters are static, which lets the lambdas above use them without a capture, but
        // they also keep their values from one test to the next and must start at zero here.
        effects = 0;
        technologies = 0;
    }

    void TearDown() override
    {
        // SetUp adds the two rows anew for each test, so they are taken out again before the base
        // fixture is torn down.
        forgetDataFiles();
        ScriptHostFixture::TearDown();
    }

    // Holds for a finished load, whichever thread ran it. The caller must first have called
    // initThreadData on its own thread, as both loader tests do, since the engines were created
    // during the load.
    void checkLoaded(const LoaderFlags& flags)
    {
        EXPECT_TRUE(flags.done.load());
        for (const char* stage : {"Hooking script functions", "Loading/Building scripts", "Loading game data files"}) {
            SCOPED_TRACE(stage);
            // Each stage must log a framed opening line and a finish line. The search for the
            // finish stops at the bracket, so the text inside it may vary.
            EXPECT_NE(log().find(std::string("============\n") + stage + "...\n============\n"), std::string::npos);
            EXPECT_NE(log().find(std::string("============\n") + stage + "... Finished("), std::string::npos);
        }
        EXPECT_TRUE(scripted_manager::hasModule("rules"));
        EXPECT_TRUE(scripted_manager::hasModule("common")); // offered; kept without entry points
        EXPECT_NE(scripted_gui_manager::findModule("panel"), nullptr);
        // A shared file is a module of the same name in both engines.
        EXPECT_NE(function("common", "int shared()", true), nullptr);
        EXPECT_NE(function("common", "int shared()", false), nullptr);
        // The load uses up its list: the server scripts named in SetUp are gone from it
        // afterwards.
        EXPECT_TRUE(scriptState.scriptLoadLists.serverScripts.empty());
        // Exactly one, not at least one: a data file stage that ran twice would fail here.
        EXPECT_EQ(effects.load(), 1);
        EXPECT_EQ(technologies.load(), 1);
    }

    NamedRegistry<float> settings;
    // Written by the loader's thread.
    static inline std::atomic<int> effects = 0;
    static inline std::atomic<int> technologies = 0;
};

// Proves the wait by its effects: the first data file is read, the second is not until the flag is
// set, and then the load runs to its end.
TEST_F(ScriptLoader, OnItsOwnThreadItWaitsForTheResourcesBeforeTheirFiles)
{
    LoaderFlags flags;
    ThreadHandle loader;
    startThread([&] { loadScriptsAndData(&flags); }, loader, true);
    // Nothing has set resourcesReady: the loader holds after the effects, before the technology files.
    EXPECT_TRUE(qvtest::waitUntil([&] { return effects == 1; })) << log();
    // Gives a loader that did not wait enough time to run on to the technology file, so that the
    // two checks below can catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(flags.done.load());
    EXPECT_EQ(technologies.load(), 0);
    // Release order makes everything this thread wrote before visible to a thread that reads the
    // flag with acquire order.
    flags.resourcesReady.store(true, std::memory_order_release);
    ASSERT_TRUE(qvtest::joinWithin(loader));
    // The engines were made on the other thread, so this one still needs spare contexts from them
    // before checkLoaded uses them.
    initThreadData();
    checkLoaded(flags);
}

// No one sets resourcesReady here, so a wait for it would never end. That the call returns at all
// is half of the proof, and checkLoaded is the other half.
TEST_F(ScriptLoader, OnTheSessionsThreadItDoesNotWaitForAFlagNobodySets)
{
    LoaderFlags flags;
    loadScriptsAndDataInline(flags);
    initThreadData();
    checkLoaded(flags);
}

// The merge goes both ways, and a name in both registries takes the game setting's value: SHARED
// is 1 in the settings and 2 in the constants, and ends as 1 in both.
TEST_F(ScriptLoader, GameSettingsAndFormulaConstantsMerge)
{
    settings.getOrAdd(L"GAME_BLOCKADE_RATIO", 3.f);
    settings.getOrAdd(L"SHARED", 1.f);
    // The constants outlive a single test, so the name may already be there with another value.
    // The assignment makes it 2 in either case.
    formulaConstants().getOrAdd(L"SHARED", 2.f).value = 2.f;
    formulaConstants().getOrAdd(L"ONLY_CONSTANT", 5.f);
    LoaderFlags flags;
    loadScriptsAndDataInline(flags);
    initThreadData();
    EXPECT_EQ(settings[size_t(settings.find(L"SHARED"))].value, 1.f);
    EXPECT_EQ(formulaConstants()[size_t(formulaConstants().find(L"SHARED"))].value, 1.f);
    // find gives a negative index for a missing name, so zero or more means that the name was
    // carried over from the other registry.
    EXPECT_GE(settings.find(L"ONLY_CONSTANT"), 0);
    EXPECT_GE(formulaConstants().find(L"GAME_BLOCKADE_RATIO"), 0);
    // The rule settings are read during the load too: the ratio of 3 put in above replaces the
    // default of 2.
    EXPECT_EQ(scriptState.ruleSettings.blockadeRatio, 3.f);
}

// A blockade switch of 0 forces the ratio to 0 even when a ratio of 5 is given; without a switch
// or a ratio the result is 2. The ship limit drops its fraction towards zero, so 2.9 gives 2 and
// -2.9 gives -2, and 1e30 stops at the largest int instead of overflowing.
TEST(RuleSettings, ValuesAndTheirDefaults)
{
    struct Case {
        std::vector<std::pair<const wchar_t*, float>> settings;
        float blockadeRatio;
        int shipLimit;
    } cases[] = {
        {{}, 2.0f, 0},
        {{{L"GAME_BLOCKADES", 0}, {L"GAME_BLOCKADE_RATIO", 5}}, 0, 0},
        {{{L"GAME_BLOCKADES", 1}, {L"GAME_BLOCKADE_RATIO", 5}}, 5, 0},
        {{{L"GAME_BLOCKADES", 1}}, 2.0f, 0},
        {{{L"LIMIT_SHIPS", 2.9f}}, 2.0f, 2},
        {{{L"LIMIT_SHIPS", -2.9f}}, 2.0f, -2},
        {{{L"LIMIT_SHIPS", 1e30f}}, 2.0f, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        NamedRegistry<float> settings;
        for (const auto& [name, value] : c.settings)
            settings.getOrAdd(name, value);
        const RuleSettings r = readRuleSettings(settings);
        EXPECT_EQ(r.blockadeRatio, c.blockadeRatio);
        EXPECT_EQ(r.shipLimit, c.shipLimit);
        // No row sets a scale, so these are the defaults and must not change with the other
        // settings.
        EXPECT_EQ(r.shipScaleMin, 0.25f);
        EXPECT_EQ(r.shipScaleMax, 4.0f);
    }
}

TEST(CompilerMessages, FormsByWhatTheMessageNames)
{
    struct Case {
        const char* section;
        int row, col;
        bool server;
        const char* expected;
    } cases[] = {
        {"", 3, 4, true, "AS Server General Error: text\n"},
        {"a.as", 0, 0, false, "AS Client Error in a.as: text\n"},
        {"a.as", 3, 4, true, "AS Server Error in a.as: text\n line: 3, col: 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new capture for each row, so the comparison sees that row's message and nothing from
        // the rows before.
        qvtest::LogCapture log;
        asSMessageInfo message{c.section, c.row, c.col, asMSGTYPE_WARNING, "text"};
        (c.server ? serverMessageCallback : clientMessageCallback)(&message, nullptr);
        EXPECT_EQ(log.text(), c.expected);
    }
}

}
}

namespace qvtest {
namespace {

// At namespace scope, so the registrars below can append to it without captures, even though they
// run later from inside the engine set-up.
std::vector<std::string> calls;

// Each later registrar notes its name, pass and engine, so the order the engine set-up calls them in shows.
std::string engineName(asIScriptEngine* engine) { return engine == scriptState.serverEngine ? "S" : "C"; }

// Libraries add their registrars in folder order, each with its phase; the set-up runs the phases in order and,
// within one, the registrars as they were added, engine registrars on the server engine first.
TEST(ScriptRegistrarOrder, PhasesRunInOrderAndKeepTheOrderOfAdding)
{
    calls.clear();
    // Leaves only the registrars added below, so nothing else takes part in the set-up being
    // checked.
    clearScriptRegistrars();
    // Added first although its phase runs last, which shows that the phase counts before the order
    // of adding.
    addScriptRegistrar(ScriptPhase::members, [] { calls.push_back("lowMembers"); });
    addScriptRegistrar(ScriptPhase::dependentTypes, [] { calls.push_back("map"); });
    // This form also receives a flag for the server engine. The note holds both, so "baseS1" and
    // "baseC0" show that flag and engine agree.
    addEngineRegistrar(ScriptPhase::baseTypes, [](asIScriptEngine* e, bool server) {
        calls.push_back("base" + engineName(e) + (server ? "1" : "0"));
    });
    addScriptRegistrar(ScriptPhase::typeNames, [] { calls.push_back("names"); });
    addEngineRegistrar(ScriptPhase::objectTypes, [](asIScriptEngine* e) { calls.push_back("object" + engineName(e)); });
    addScriptRegistrar(ScriptPhase::dependentTypes, [] { calls.push_back("orders"); });
    addScriptRegistrar(ScriptPhase::members, [] { calls.push_back("highMembers"); });
    addScriptRegistrar(ScriptPhase::valueTypes, [] {
        // The host's value types come first, and its own functions only after the dependent types.
        calls.push_back(scriptState.serverEngine->GetTypeInfoByName("string") ? "values" : "values without string");
        calls.push_back(scriptState.clientEngine->GetGlobalFunctionByDecl(
                            "bool sendServerMessage(const string &in, uint, const string &in, float)")
                            ? "host functions too early"
                            : "host functions later");
    });
    setUpScriptEngines(false);
    // Within dependentTypes "map" was added before "orders", and within members "lowMembers"
    // before "highMembers", so both pairs keep that order. Each engine registrar appears for the
    // server and then the client before the next registrar runs.
    const std::vector<std::string> expected = {"values", "host functions later", "names", "baseS1", "baseC0",
                                               "objectS", "objectC", "map", "orders", "lowMembers", "highMembers"};
    EXPECT_EQ(calls, expected);
    EXPECT_NE(scriptState.clientEngine->GetTypeInfoByDecl("array<int>"), nullptr);
    EXPECT_NE(scriptState.clientEngine->GetGlobalFunctionByDecl("bool sendServerMessage(const string &in, uint, const string &in, float)"),
              nullptr);
    EXPECT_NE(scriptState.serverEngine->GetGlobalFunctionByDecl("void updateLoadScreen(const string &in)"), nullptr);
    // This test has no fixture to clean up after it, so it releases the engines and its registrars
    // itself.
    releaseScriptEngines();
    clearScriptRegistrars();
}

}
}
