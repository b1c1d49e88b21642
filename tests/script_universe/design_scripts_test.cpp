// Scripts working with designs, ships built from them, the client's temporary hull and order descriptors. The
// fixture's empire one owns the design "Frigate" (a hull, an engine and a gun, with one default order), made from
// plain definitions that cost metals and carry hints.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/session_state.h"
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/formula.h"
#include "foundation/localisation.h"
#include "foundation/rwlock.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "empire/design_message.h"
#include "script/script_state.h"
#include "script_universe/object_commands.h"
#include "script_universe/internal/hull_stats.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/command_loopback.h"
#include "universe/hulled.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/ticking_system.h"
#include "universe/effect_event.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Holds no expected value, because expectAll compares the result of every body with 1. Both
// members point at string literals, so a table of cases copies no text.
struct Snippet {
    const char* name;
    const char* body;
};

// The script side: design(o) is one's "Frigate" (through test globals that both engines have), def(o, i) the
// definition of its subsystem i.
const char* const withDesign = "const HullLayout@ design(Object@ o) { return testDesign(); }\n"
                               "const subSystemDef@ def(Object@ o, uint i) { return testDefinition(i); }\n";

// Globals, because the functions below are registered as asCALL_CDECL and so get no fixture to
// read from. SetUp points them at the new design and definitions of each test before a script
// runs.
const hull_list* testDesign = nullptr;
const SubSystemDef* testDefinitions[3] = {};
const hull_list* getTestDesign() { return testDesign; }
// Valid indexes are 0 to 2, in the order hull, engine, armor. A script that asks for a higher one
// gets a null handle, not a read past the array.
const SubSystemDef* getTestDefinition(unsigned i) { return i < 3 ? testDefinitions[i] : nullptr; }

// Puts a small known design into one's table and gives both script engines a way to reach it. The
// tests then run short scripts through expectAll or exceptionOf, or use frigate and the
// definitions straight from C++ to check what the scripts did to them.
class DesignScripts : public UniverseScripts {
protected:
    void SetUp() override
    {
        // The base comes first: it makes the empires and the script engines that the rest of this
        // method uses.
        UniverseScripts::SetUp();
        // The formulas are chosen so that sums can be checked by hand. At design scale 4 the hull
        // costs 4 * 10 = 40 Metals and the half-size engine 2 * 4 = 8, together the 48 that a
        // script reads below. Fuel and Alloy come from one part each, and Sight adds up to 2 + 0.5
        // = 2.5.
        hullDef = part(L"Hull", {L"Hull"}, {{L"Metals", L"Scale * 10"}}, {{L"Sight", L"2"}});
        engineDef = part(L"Engine", {L"Engine"}, {{L"Metals", L"Scale * 4"}, {L"Fuel", L"1"}}, {});
        armorDef = part(L"Armor", {L"Armor"}, {{L"Alloy", L"3"}}, {{L"Sight", L"0.5"}});
        hullDraft draft;
        draft.scale = 4;
        // The order of the entries is part of the contract: subsystem 0 is the hull, 1 the engine
        // and 2 the armor, and tests use these indexes both in scripts and in C++.
        draft.entries = {{hullDef, 1.f, {0, 0}, -1}, {engineDef, 0.5f, {-2, 0}, -1}, {armorDef, 1.f, {2, 0}, -1}};
        DesignOrder defend;
        defend.type = 4; // OrdT_Defend
        draft.orders.push_back(defend);
        frigate = new hull_list(draft, one, false);
        // Named before it enters the table, where designs are looked up by name.
        frigate->name = L"Frigate";
        // The table is changed under the empire's lock for designs. The guard lives until the end
        // of SetUp, so the lock is also held while the functions below are registered.
        RWLockGuard hold(one->memberLock(lockDesigns), true);
        enterDesign(*one, frigate);
        testDesign = frigate;
        testDefinitions[0] = hullDef, testDefinitions[1] = engineDef, testDefinitions[2] = armorDef;
        // The withDesign prelude calls both functions by name, so they must be registered on an
        // engine before the first script with that prelude is built there. Many tests run the same
        // body on both engines.
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
            engine->RegisterGlobalFunction("const HullLayout@ testDesign()", asFUNCTION(getTestDesign), asCALL_CDECL);
            engine->RegisterGlobalFunction("const subSystemDef@ testDefinition(uint)", asFUNCTION(getTestDefinition),
                                           asCALL_CDECL);
        }
    }
    void TearDown() override
    {
        // Puts the flag back also when the test that sets it stops early at a failed assertion, so
        // that the next test does not start with a live galaxy.
        appState.galaxyLive.store(false);
        UniverseScripts::TearDown();
        // The definitions go last, since the slots of designs point at them and designs are still
        // there when the base begins to take its world down.
        clearSubSystemDefs();
    }

    using Amounts = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
    // Builds a definition from plain texts, compiling each amount into a formula, and registers it
    // under its name. The registry takes ownership; the pointer returned is borrowed and good
    // until clearSubSystemDefs.
    SubSystemDef* part(const std::wstring& name, std::set<std::wstring> tags, const Amounts& costs,
                       const Amounts& hints)
    {
        auto d = std::make_unique<SubSystemDef>();
        d->name = name;
        d->tags = std::move(tags);
        for (const auto& [what, formula] : costs)
            d->costs.append(what, makeFormula(formula));
        for (const auto& [what, formula] : hints)
            d->hints.append(what, makeFormula(formula));
        // Called once all costs and hints are in, and before the definition is registered and used
        // by a design.
        d->finalize();
        return registerSubSystemDef(name, std::move(d));
    }

    // Every snippet returns 1 when what it checks holds; `prelude` adds declarations.
    void expectAll(std::initializer_list<Snippet> cases, bool server, const std::string& prelude = withDesign)
    {
        for (const Snippet& c : cases) {
            SCOPED_TRACE(c.name);
            // An EXPECT, so one failing body does not keep the later ones from running; the trace
            // names the case and the message shows its script.
            EXPECT_EQ(run(server, c.body, nullptr, prelude), 1) << c.body;
        }
    }
    // Drops the script's return value and hands back only the exception text. The bodies still
    // return something because the function they are wrapped in has a result.
    std::string exceptionOf(const char* body, bool server, const std::string& prelude = withDesign)
    {
        std::string exception;
        run(server, body, &exception, prelude);
        return exception;
    }

    // Borrowed from the definition registry, and used to check which definition a slot was built
    // from.
    SubSystemDef *hullDef = nullptr, *engineDef = nullptr, *armorDef = nullptr;
    hull_list* frigate = nullptr; // one's table holds it
};

// Checks the text form of orders in both directions, the defaults filled in for arguments left
// out, and how an argument changes its type. Nothing here needs a design, so the bodies run
// without the prelude.
TEST_F(DesignScripts, OrderDescriptorsParseAndPrint)
{
    // Loops over several texts return 10 + i on the first failure, so a result of 12 points at the
    // third text. Amounts print with six decimals, which is why the texts that must survive a
    // round trip are spelled 1.500000 and not 1.5. A text that cannot be parsed still gives a
    // descriptor, of type OrdT_Unspecified with two empty arguments, and it has to be freed like
    // any other.
    const std::initializer_list<Snippet> cases = {
        {"deposit with its default amount",
         "OrderDescriptor@ d = createOrderDescriptor(\"Deposit:Metals\");"
         "bool ok = d.type == OrdT_Deposit && d.arg1().type == OA_CommonString && d.arg1().getCommonString() == \"Metals\""
         " && d.arg2().type == OA_Float && d.arg2().getFloat() == 0.25f && d.toString() == \"Deposit:Metals:0.250000\";"
         "freeOrderDescriptor(d); return ok ? 1 : 0;"},
        {"three texts: an empty amount is 0",
         "OrderDescriptor@ d = createOrderDescriptor(\"Deposit\", \"Metals\", \"\");"
         "bool ok = d.arg2().getFloat(5) == 0; freeOrderDescriptor(d); return ok ? 1 : 0;"},
        {"auto explore defaults",
         "OrderDescriptor@ a = createOrderDescriptor(\"AutoExplore\");"
         "OrderDescriptor@ b = createOrderDescriptor(\"AutoExplore:false\");"
         "bool ok = a.arg1().getBool() && a.arg2().getBool() && !b.arg1().getBool(true) && b.arg2().getBool();"
         "freeOrderDescriptor(a); freeOrderDescriptor(b); return ok ? 1 : 0;"},
        {"join fleet prints both arguments",
         "OrderDescriptor@ d = createOrderDescriptor(\"JoinFleet:3\");"
         "bool ok = d.toString() == \"JoinFleet:3.000000:false\"; freeOrderDescriptor(d); return ok ? 1 : 0;"},
        {"unknown, incomplete and malformed texts",
         "array<string> texts = {\"Deposit\", \"Work\", \"\", \"a:b:c:d\", \"autodock\", \"Defend:x:y:z\"};"
         "for (uint i = 0; i < texts.length(); ++i) { OrderDescriptor@ d = createOrderDescriptor(texts[i]);"
         " bool none = d.type == OrdT_Unspecified && d.arg1().type == OA_None && d.arg2().type == OA_None;"
         " freeOrderDescriptor(d); if (!none) return 10 + i; } return 1;"},
        {"a kind without a name prints nothing",
         "OrderDescriptor@ d = createOrderDescriptor(OrdT_Move); bool ok = d.toString() == \"\";"
         "freeOrderDescriptor(d); freeOrderDescriptor(null); return ok ? 1 : 0;"},
        {"printing and parsing agree",
         "array<string> texts = {\"AutoDock:true\", \"AutoRetrofit:false\", \"Collect:Ore:1.500000\", \"Work:Labor\","
         " \"JoinFleet:2.000000:true\", \"AutoExplore:false:true\", \"Defend\", \"Supply:Fuel:0.750000\"};"
         "for (uint i = 0; i < texts.length(); ++i) { OrderDescriptor@ d = createOrderDescriptor(texts[i]);"
         " bool same = d.toString() == texts[i]; freeOrderDescriptor(d); if (!same) return 10 + i; } return 1;"},
        {"a new value frees the text",
         "OrderDescriptor@ d = createOrderDescriptor(OrdT_Work); OrderArgument@ a = d.arg1();"
         "a.setString(\"note\"); bool text = a.getString() == \"note\" && a.getCommonString() is null;"
         "a.setFloat(2); bool ok = text && a.getString() is null && a.getFloat() == 2 && a.getBool(true);"
         "a.setCommonString(null); ok = ok && a.type == OA_CommonString && a.getCommonString() == \"\";"
         "freeOrderDescriptor(d); return ok ? 1 : 0;"},
    };
    // Run on both engines, as each has its own registration of these functions.
    expectAll(cases, true, "");
    expectAll(cases, false, "");
}

// A descriptor may be freed once, and only by the script side that created it. The first call
// below succeeds and ends that ownership, so the second raises the exception. Descriptors that
// belong to a design are kept from scripts already at compile time.
TEST_F(DesignScripts, FreeingADescriptorTheScriptDoesNotOwnIsRefused)
{
    EXPECT_EQ(exceptionOf("OrderDescriptor@ d = createOrderDescriptor(OrdT_Defend); freeOrderDescriptor(d);"
                          "freeOrderDescriptor(d); return 0;",
                          true),
              "Cannot free an OrderDescriptor@ that the script did not create");
    // A design's descriptors are const to scripts: a script that tries to free one does not build.
    asIScriptModule* module = scriptState.serverEngine->GetModule("refused", asGM_ALWAYS_CREATE);
    // The function f is never run. getOrder gives a const handle, which AngelScript will not pass
    // where a non-const one is wanted, so the module must fail to build.
    module->AddScriptSection("refused", (std::string(withDesign) +
                                         "void f(Object@ o) { freeOrderDescriptor(design(o).getOrder(0)); }")
                                            .c_str());
    // AngelScript reports a failed build with a negative code.
    EXPECT_LT(module->Build(), 0);
    // Asserted, because the next line would read past an empty vector.
    ASSERT_EQ(frigate->orders.size(), 1u);
    EXPECT_EQ(frigate->orders[0].type, 4u);
}

// The script frees its descriptor before the design is finalised, so the order found in the stored
// design can only come from a copy made by activeHullAddOrder. The null order added afterwards
// must leave no entry, which the count of 1 confirms.
TEST_F(DesignScripts, DesignScriptsStoreCopiesOfTheirDescriptors)
{
    expectAll({{"a stored design keeps the order after the script freed its descriptor",
                "clearActiveHull(); addSysToActiveHull(def(planet, 0), 1, pos2df());"
                "addSysToActiveHull(def(planet, 1), 0.5f, pos2df());"
                "OrderDescriptor@ o = createOrderDescriptor(\"Work:Labor\"); activeHullAddOrder(o);"
                "freeOrderDescriptor(o); activeHullAddOrder(null); if (!finalizeActiveHull(\"Tug\")) return 0;"
                "const HullLayout@ d = planet.getOwner().getShipLayout(\"Tug\");"
                "return d !is null && d.getOrderCount() == 1 && d.getOrder(0).toString() == \"Work:Labor\" ? 1 : 0;"}},
              true);
}

// The design window saves on the client engine: on a network client the new design travels to the host as the
// player's command, whole; in single play nothing leaves.
TEST_F(DesignScripts, ADesignSavedInTheDesignerGoesToTheHost)
{
    // The same script runs twice, first in single play and then as a network client, so that only
    // the transport differs. The scale is given directly here and arrives as 4, unlike
    // finalizeTempHull, which takes a size and yields its square root.
    const char* const save = "clearActiveHull(); setActiveHullScale(4); addSysToActiveHull(def(planet, 0), 1, pos2df());"
                             "addSysToActiveHull(def(planet, 1), 0.5f, pos2df(-2, 0));"
                             "return finalizeActiveHull(\"Tug\") ? 1 : 0;";
    // Stands in for the network: it records what would be sent, and deliver later hands a recorded
    // message to the host side as if a given empire's player had sent it.
    CommandLoopback transport;
    ASSERT_EQ(run(false, save, nullptr, withDesign), 1) << log();
    EXPECT_TRUE(transport.sent.empty()) << "single play sends nothing";
    transport.client = true;
    ASSERT_EQ(run(false, save, nullptr, withDesign), 1) << log();
    // Switched off before anything is delivered, because the same process now plays the host.
    transport.client = false;
    // One message in all, since the single play run added none. Asserted because the lines below
    // index into it.
    ASSERT_EQ(transport.sent.size(), 1u);
    const std::vector<unsigned char>& bytes = transport.sent[0].bytes;
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 127);
    EXPECT_EQ(bytes[1], one->ID) << "the design of the player's own empire";
    // The message names empire one, so the host must refuse it when it comes from two's player.
    // Tried before the valid delivery.
    EXPECT_FALSE(CommandLoopback::deliver(transport.sent[0], two)) << "another empire's player";
    // Client and host share one process and one table here, so the client's run has already left a
    // Tug in it. Its address is kept to tell that design from the one the host builds on delivery.
    const hull_list* saved = designNamed(one, L"Tug");
    ASSERT_TRUE(CommandLoopback::deliver(transport.sent[0], one)) << log();
    const hull_list* onHost = designNamed(one, L"Tug");
    ASSERT_NE(onHost, nullptr);
    EXPECT_NE(onHost, saved) << "the host built it again from the message";
    EXPECT_FLOAT_EQ(onHost->scale(), 4);
    // Asserted before slot 1 is read. The second slot must be the engine, which shows that the
    // order of the subsystems survives the message.
    ASSERT_EQ(onHost->slots.size(), 2u);
    EXPECT_EQ(onHost->slots[1].instance->type, engineDef);
}

// Reads every part of the design's script interface against the Frigate from SetUp, on both
// engines, as the same figures must come out on each.
TEST_F(DesignScripts, DesignsAreReadWithTheirStats)
{
    // The hull of size 1 gives the total space and the engine of 0.5 takes half of it; the armor,
    // also of size 1, takes none. Names come out sorted, so index 0 is Alloy with cost 3 and index
    // 2 is Metals. A cost asked for by an unknown name is 0. The definitions name only Sight as a
    // hint, so HP and Mass are added by the statistics themselves. The variable flag starts as
    // true to show that getTargetScales writes it even when it returns false.
    const std::initializer_list<Snippet> cases = {
        {"subsystems and orders",
         "const HullLayout@ d = design(planet); const OrderDescriptor@ o = d.getOrder(0);"
         "return d.getSubSysCnt() == 3 && d.getOrderCount() == 1 && o.type == OrdT_Defend"
         " && o.toString() == \"Defend\" && d.getOrder(1) is null && d.getName() == \"Frigate\" ? 1 : 0;"},
        {"settings as the working layout left them",
         "const HullLayout@ d = design(planet); float lo, hi; bool flag = true; bool a, b, c;"
         "bool ok = !d.getTargetScales(lo, hi, flag) && !flag && !d.getTargetDamage(lo, hi);"
         "d.getDepositTargets(a, b, c); ok = ok && !a && b && c; d.getDockTargets(a, b, c);"
         "return ok && a && b && c && d.dockMode == DM_Never && d.carrierMode == CM_None && d.allowDeposit"
         " && !d.allowFetch && d.multiTarget && d.owner is planet.getOwner() ? 1 : 0;"},
        {"space by the hull size, armor free",
         "HullStats@ s = design(planet).getStats();"
         "return s.spaceTotal == 1 && s.spaceTaken == 0.5f ? 1 : 0;"},
        {"costs and hints sorted by name",
         "HullStats@ s = design(planet).getStats();"
         "return s.getCostCnt() == 3 && s.getCostName(0) == \"Alloy\" && s.getCostName(1) == \"Fuel\""
         " && s.getCostName(2) == \"Metals\" && s.getCost(\"Metals\") == 48 && s.getCost(0) == 3"
         " && s.getCost(\"Gold\") == 0 && s.getCostName(2) == \"Metals\" && s.getHintCnt() == 3"
         " && s.getHint(\"Sight\") == 2.5f && s.getHint(\"HP\") == 10 && s.getHintName(0) == \"HP\""
         " && s.getHintName(1) == \"Mass\" ? 1 : 0;"},
        {"threshold of the active empire's design", "return design(planet).updateThreshold == 1 ? 1 : 0;"},
        {"latest version of a current design is itself",
         "const HullLayout@ d = design(planet); return d.getLatestVersion() is d ? 1 : 0;"},
    };
    expectAll(cases, true);
    expectAll(cases, false);
}

// Scripts on several threads keep and give up handles of one statistics object; the count must not lose a step.
TEST_F(DesignScripts, StatisticsHandlesAreCountedAcrossThreads)
{
    // The object comes with one handle, which belongs to this test and is given up by the last
    // line.
    HullStats* stats = computeHullStats(*frigate);
    // Each round adds a handle before it gives one up, so with the test's own handle the count
    // must never reach 0. Four threads make 800,000 such pairs, enough for an unprotected counter
    // to lose a step.
    auto churn = [stats] {
        for (int i = 0; i < 200000; ++i) {
            stats->addRef();
            stats->release();
        }
    };
    std::vector<qvtest::TestThread> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(qvtest::TestThread(churn));
    // All workers must have ended before the object is read and the last handle goes.
    for (qvtest::TestThread& worker : workers)
        worker.join();
    EXPECT_EQ(stats->costs.size(), 3u); // still alive: the workers' last releases did not delete it
    // Gives up the handle from computeHullStats. It must come after the check above, which still
    // reads the object.
    stats->release();
}

// An index out of range or an empty tag must stop the script with a message, not return a quiet
// default as an unknown cost name does.
TEST_F(DesignScripts, DesignMisuseRaisesItsException)
{
    // The Frigate has three subsystems and three cost names, so 3 is the lowest index that must be
    // refused. Larger ones such as 9 and 99 take the same way.
    const struct {
        const char* body;
        const char* exception;
    } cases[] = {
        {"design(planet).getSubSys(3); return 0;", "Out of bounds index when getting subSystem@ from hullLayout"},
        {"design(planet).getSubSysPos(9); return 0;", "Out of bounds index when getting SubSystem position from hullLayout"},
        {"return design(planet).getSubSysLink(3);", "Out of bounds index when getting link index from hullLayout"},
        {"design(planet).hasSystemWithTag(\"\"); return 0;", "hull tags can never be empty strings"},
        {"design(planet).getStats().getCostName(3); return 0;", "Out of bounds index when getting hull cost name"},
        {"design(planet).getStats().getHint(99); return 0;", "Out of bounds index when getting hull cost"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exceptionOf(c.body, true), c.exception) << c.body;
}

// The setters are the owning empire's commands (message 135): a client shows them at once and the host applies
// them to the sender's own design only.
TEST_F(DesignScripts, RevisionSettersReachTheHostOnlyForOwnDesigns)
{
    // The script runs on the client engine while the transport acts as a network client, so each
    // of the two setters leaves one message, in the order of the statements.
    CommandLoopback client;
    client.client = true;
    EXPECT_EQ(run(false, "design(planet).updateThreshold = 0.5f; design(planet).set_defaultFighter(design(planet)); return 1;", nullptr,
                  withDesign),
              1);
    client.client = false;
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.sent[0].bytes[0], 135);
    // The byte after the message number tells which setter was used.
    EXPECT_EQ(client.sent[0].bytes[1], designSettingsCode);
    EXPECT_EQ(client.sent[1].bytes[1], defaultFighterCode);
    EXPECT_EQ(frigate->updateThreshold, 0.5f) << "the client shows the change at once";

    // The client and the host see the same design object here. Putting the old values back removes
    // what the client showed at once, so that any later change must come from a delivered message.
    frigate->updateThreshold = 1;
    frigate->defaultFighter = nullptr;
    // Sent as two's player, both messages must be refused and leave the design as it was, which
    // the next two checks confirm.
    EXPECT_FALSE(CommandLoopback::deliver(client.sent[0], two));
    EXPECT_FALSE(CommandLoopback::deliver(client.sent[1], two));
    EXPECT_EQ(frigate->updateThreshold, 1.f);
    EXPECT_EQ(frigate->defaultFighter, nullptr);
    EXPECT_TRUE(CommandLoopback::deliver(client.sent[0], one));
    EXPECT_TRUE(CommandLoopback::deliver(client.sent[1], one));
    EXPECT_EQ(frigate->updateThreshold, 0.5f);
    EXPECT_EQ(frigate->defaultFighter, frigate);
    // Sixteen bits hold only the message number and the setter's code, bytes 0 and 1, so the host
    // finds nothing after them.
    EXPECT_FALSE(CommandLoopback::deliver(client.sent[0], one, 16)) << "a short message is dropped";
    // The design had become its own default fighter; the reference is cleared before the design is
    // taken down.
    frigate->defaultFighter = nullptr;
}

// Builds layouts that each break one rule and checks which error the client's temporary hull
// reports, then checks valid layouts, their setters and what is left after freeing.
TEST_F(DesignScripts, TemporaryHullNamesEachBrokenRule)
{
    const std::string prelude = withDesign;
    // A script run returns a number, so the error is compared by its length with the translated
    // text for the key. No error at all gives 0.
    auto expectError = [&](const char* build, const wchar_t* key) {
        const std::string body = std::string(build) + "string@ e = getTempHullError(); return e is null ? 0 : int(e.length());";
        EXPECT_EQ(run(false, body, nullptr, prelude), int(translate(key).size())) << build;
    };
    // Finalising with no subsystem added is an error of its own. No script here clears the hull
    // first: each finalizeTempHull ends the list of added subsystems, even when it fails, so the
    // next script starts afresh.
    expectError("finalizeTempHull(1);", L"#LEE_SubSys");
    // The hull alone is a valid layout at size 1, as the last scripts show, so only the tiny size
    // can be at fault.
    expectError("addSubSysToTempHull(def(planet, 0), 1, pos2df()); finalizeTempHull(0.0001f);", L"#LEE_Small");
    // An engine without a hull. This also relies on the hull added by the script before being
    // gone.
    expectError("addSubSysToTempHull(def(planet, 1), 1, pos2df()); finalizeTempHull(1);", L"#LEE_Hull");
    expectError("addSubSysToTempHull(def(planet, 0), 1, pos2df()); addSubSysToTempHull(def(planet, 0), 1, pos2df());"
                "finalizeTempHull(1);",
                L"#LEE_OneHull");
    // An engine of 0.5 takes half the space of the Frigate's hull, so one of 3 is far more than a
    // hull of 1 can hold.
    expectError("addSubSysToTempHull(def(planet, 0), 1, pos2df()); addSubSysToTempHull(def(planet, 1), 3, pos2df());"
                "finalizeTempHull(1);",
                L"#LEE_Space");
    // The first script shows that the error text and the space figures outlive freeTempHull. The
    // second keeps the order count found after finalising in derived and expects just one more,
    // because the layout may already have orders of its own. After the hull is freed the setters
    // must do nothing, and the count is 0.
    expectAll({{"space of a space error by the size",
                "addSubSysToTempHull(def(planet, 0), 1, pos2df()); addSubSysToTempHull(def(planet, 1), 3, pos2df());"
                "float used = 0, total = 0; bool failed = finalizeTempHull(2) is null; getTempHullSpace(used, total);"
                "freeTempHull(); string@ kept = getTempHullError(); float u2, t2; getTempHullSpace(u2, t2);"
                "return failed && used > total && total > 0 && kept !is null && u2 == used && t2 == total ? 1 : 0;"},
               {"a valid design, shaped by the setters",
                "addSubSysToTempHull(def(planet, 0), 1, pos2df()); addSubSysToTempHull(def(planet, 1), 0.5f, pos2df());"
                "const HullLayout@ d = finalizeTempHull(1); if (d is null || getTempHullError() !is null) return 0;"
                "bool fresh = d.orbits && d.allowDeposit && d.engagementRange == -1;"
                "setTempHullTargetScale(1, 4); float lo, hi; bool flag = true; bool on = d.getTargetScales(lo, hi, flag);"
                "uint derived = tempHullOrderCount();"
                "OrderDescriptor@ o = createOrderDescriptor(\"Work:Labor\"); tempHullAddOrder(o); freeOrderDescriptor(o);"
                "tempHullAddOrder(null); setTempHullDockMode(DM_Clear);"
                "bool ok = fresh && on && lo == 1 && hi == 4 && !flag && tempHullOrderCount() == derived + 1"
                " && d.getOrder(derived).toString() == \"Work:Labor\" && d.dockMode == DM_Clear;"
                "freeTempHull(); setTempHullName(\"gone\"); tempHullAddOrder(null); setTempHullMultiTarget(false);"
                "return ok && tempHullOrderCount() == 0 ? 1 : 0;"}},
              false, prelude);
    // A design's scale is the square root of the size it was finalised with.
    EXPECT_EQ(run(false,
                  "addSubSysToTempHull(def(planet, 0), 1, pos2df()); const HullLayout@ d = finalizeTempHull(4);"
                  "bool ok = d !is null && abs(d.scale - 2) < 0.0001f; freeTempHull(); return ok ? 1 : 0;",
                  nullptr, prelude),
              1);
    // Left for the end of the client engine, which releases it (a leak under the sanitizer otherwise).
    EXPECT_EQ(run(false, "addSubSysToTempHull(def(planet, 0), 1, pos2df()); return finalizeTempHull(1) is null ? 0 : 1;",
                  nullptr, prelude),
              1);
    // A null definition raises an exception when it is added, and does not wait to become an error
    // of finalizeTempHull.
    EXPECT_EQ(exceptionOf("addSubSysToTempHull(null, 1, pos2df()); return 0;", false),
              "Null subSystemDef@ when adding system to temp HullLayout");
}

TEST_F(DesignScripts, SpawnedShipsAreDamagedRepairedAndSwitched)
{
    // damageSystem returns the damage the subsystem could not take. An amount of 0.0001 is
    // absorbed, so it returns 0; of 1000 more than 990 comes back, since the engine has fewer than
    // 10 hit points. Handed a record of another ship, it returns the whole 3 and harms neither.
    // getDamagedSystem(null) starts a search, and passing a result back asks for the next, which
    // is null when there are no more.
    const std::initializer_list<Snippet> cases = {
        {"a ship of the design",
         "HulledObj@ s = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(40, 0, 0));"
         "return s !is null && s.getHull() is design(planet) && s.getSubSystemCount() == 3"
         " && s.getSubSystem(3) is null && s.getDamagedSystem(null) is null && !s.isMilitary() ? 1 : 0;"},
        {"no system, no ship",
         "return spawnShip(planet.getOwner(), design(planet), null, vector(0, 0, 0)) is null ? 1 : 0;"},
        {"damage, destruction and repair",
         "HulledObj@ s = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(40, 0, 0));"
         "SysRef@ engine = s.getSubSystem(1);"
         "float small = s.damageSystem(engine, planet, 0.0001f);"
         "bool damaged = s.getDamagedSystem(null) is engine && s.getDamagedSystem(engine) is null;"
         "float excess = s.damageSystem(engine, planet, 1000);"
         "s.activate(engine); s.deactivate(engine); s.forceActivate();"
         "s.repairSystem(engine, 1000);"
         "return small == 0 && damaged && excess > 990 && excess < 1000 && s.getDamagedSystem(null) is null ? 1 : 0;"},
        {"another ship's record changes nothing",
         "HulledObj@ a = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(40, 0, 0));"
         "HulledObj@ b = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(50, 0, 0));"
         "return a.damageSystem(b.getSubSystem(0), planet, 3) == 3 && b.getDamagedSystem(null) is null ? 1 : 0;"},
        {"tools and ranges without tagged subsystems",
         "HulledObj@ s = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(40, 0, 0));"
         "return !s.canUseToolOn(\"Miner\", planet) && !s.willAutoUseToolOn(\"Miner\", planet)"
         " && s.canUseToolOn(\"Engine\", planet) && !s.willAutoUseToolOn(\"Engine\", planet)"
         " && s.getMaxRange(\"\") == 0 && s.getMaxRange() == 0 && s.inOrbitAround() is null ? 1 : 0;"},
    };
    expectAll(cases, true);
    // Calls that must raise an exception and not be ignored. With both handles null the complaint
    // is about the Object@. The last body passes a valid record, but of a different ship than the
    // one it is called on.
    const struct {
        const char* body;
        const char* exception;
    } misuse[] = {
        {"ship.toHulledObj().damageSystem(null, null, 1); return 0;", "Null Object@ when damaging an object"},
        {"ship.toHulledObj().activate(null); return 0;", "SysRef@ is null or not a subsystem of this ship"},
        {"HulledObj@ s = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(40, 0, 0));"
         "ship.toHulledObj().deactivate(s.getSubSystem(0)); return 0;",
         "SysRef@ is null or not a subsystem of this ship"},
    };
    for (const auto& c : misuse)
        EXPECT_EQ(exceptionOf(c.body, true), c.exception) << c.body;
}

// A subsystem record of a ship another processing thread ticks, read through an effect's event (the shooter's record,
// for an effect that runs on its target's thread) or through the ship's methods, is a copy taken under the ship's
// lock: that thread goes on changing the record itself. A copy handed back to the ship names the record it was
// taken from; the thread's own ships' records are the records themselves.
TEST_F(DesignScripts, AnotherThreadsSubsystemRecordsAreReadFromCopies)
{
    // Placed in home, while the target, foreignShip, is in away. The two systems can thus be
    // ticked by different threads.
    auto* shooter = new objHulled(std::make_unique<MobileMover>(), one, frigate);
    shooter->setParent(home);
    SysRef* engine = shooter->getSubSystem(1);
    ASSERT_NE(engine, nullptr);
    // Which system the reading thread ticks decides whether it gets a copy: only a thread busy
    // with a system other than the shooter's does.
    const struct {
        const char* reader;
        solarSystem* ticking;
        bool copy;
    } readers[] = {
        {"a thread that ticks no system", nullptr, false},
        {"the worker that ticks the shooter", home, false},
        {"the worker that ticks the target", away, true},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        // Made only when the reader ticks a system, and destroyed at the end of each round, so
        // that the next reader starts without the mark of the last.
        std::optional<TickingSystem> ticking;
        if (r.ticking)
            ticking.emplace(*r.ticking);
        EffectEvent event(shooter, 0, foreignShip);
        event.setSource(engine);
        SysRef* seen = seenRecord(event, event.getSource());
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen != engine, r.copy);
        // Holds for a copy and for the record itself: liveRecord leads back to the ship's own
        // record in both cases.
        EXPECT_EQ(liveRecord(seen), engine);
        EXPECT_EQ(seen->system, engine->system);
        const float hp = engine->HP;
        // Tells the two apart by behaviour as well as by address: a copy keeps hp, while the live
        // record shows hp - 1. The value is put back below so that every round starts alike.
        engine->HP -= 1; // the shooter's own thread changes it
        EXPECT_EQ(seen->HP, r.copy ? hp : hp - 1);
        engine->HP = hp;
        // An event without a source record yields null and no copy.
        EXPECT_EQ(seenRecord(event, nullptr), nullptr);
    }

    // Through the ship's methods: damage given through a copy reaches the record; the copy shows what it was.
    const char* body = "HulledObj@ s = spawnShip(planet.getOwner(), design(planet), sys.toSystem(), vector(40, 0, 0));"
                       "SysRef@ r = s.getSubSystem(1); float hp = r.HP; s.damageSystem(r, planet, 1);"
                       "return (s.getSubSystem(1).HP < hp ? 10 : 0) + (r.HP == hp ? 1 : 0);";
    // The script adds 10 when the damage reached the ship's record, which must happen for every
    // reader, and 1 when r still shows the old value, which is true of a copy only. That makes 11
    // for a copy and 10 otherwise.
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        std::optional<TickingSystem> ticking;
        if (r.ticking)
            ticking.emplace(*r.ticking);
        // The script's ship lies in the home system, like the shooter.
        EXPECT_EQ(run(true, body, nullptr, withDesign), r.copy ? 11 : 10);
    }
}

// The shooter's thread damages its engine in its ticks while the target's thread reads the engine through the
// event of an effect the shooter caused, until the shooter has ticked 50 times more (built to run under the thread
// sanitizer, which reports a read of the record itself).
TEST_F(DesignScripts, ASourceRecordIsReadWhileTheShootersThreadChangesIt)
{
    auto* shooter = new objHulled(std::make_unique<MobileMover>(), one, frigate);
    shooter->setParent(home);
    SysRef* engine = shooter->getSubSystem(1);
    // Read before the other thread starts, as that thread changes the engine's HP from then on.
    const float full = engine->HP;
    std::atomic<bool> reading{true};
    std::atomic<int> ticks{0};
    // Plays the worker that ticks the shooter's system. Thread data is set up before its first
    // tick and freed after the last.
    TestThread owner([&] {
        initThreadData();
        while (reading.load()) {
            {
                const TickingSystem tick(*home);
                // Cycles through full, full - 1, full - 2 and full - 3, which gives the reader
                // fixed limits to check a value against.
                engine->HP = full - float(ticks.load() % 4);
            }
            // Counted after the guard's block has ended, so a counted tick is one whose change is
            // complete and whose hold on the system has been released.
            ticks.fetch_add(1);
            std::this_thread::yield();
        }
        freeThreadData();
    });
    ASSERT_TRUE(waitUntil([&] { return ticks.load() > 0; })) << "the shooter never ticked";
    const int from = ticks.load();
    {
        // Makes this thread the worker of the target's system, the case in which seenRecord must
        // hand out copies.
        const TickingSystem ticking(*away);
        EffectEvent event(shooter, 0, foreignShip);
        event.setSource(engine);
        // Takes a new copy at each poll. It succeeds once a value lies above full - 4 and not
        // above full and 50 more ticks have passed, so reads and writes have overlapped for a
        // while.
        EXPECT_TRUE(waitUntil([&] {
            const SysRef* seen = seenRecord(event, event.getSource());
            return seen && seen->HP <= full && seen->HP > full - 4 && ticks.load() >= from + 50;
        }));
    }
    // The thread uses variables of this function by reference, so it must be stopped and joined
    // before they go out of scope.
    reading.store(false);
    owner.join();
}

// In a running game the system's thread ticks its objects under the system's own lock: a ship is made (placed,
// parked, announced, its hook run) only under that lock, never under the galaxy's that the system object lies under.
// Another thread holds the system's lock until the spawn waits for it, and sees no ship made before it lets go.
TEST_F(DesignScripts, ASpawnedShipWaitsForItsSystemsLock)
{
    // Sets the state of a running game, in which spawning has to take the system's lock.
    appState.galaxyLive.store(true);
    std::promise<void> locked;
    bool spawnWaited = false, madeMeanwhile = false;
    TestThread holder([&] {
        initThreadData();
        lockSystem(home, false);
        // Counted with the lock held and before the main thread is let go, so an object registered
        // later can only come from the spawn.
        const unsigned before = registeredObjectCount();
        // Lets the main thread start the spawn only now; sooner, it could take the lock before
        // this thread does.
        locked.set_value();
        // Keeps the lock until somebody waits for it. The limit of 10 seconds makes a spawn that
        // never asks for the lock fail the test without hanging it.
        spawnWaited = waitUntil([&] { return home->lockWaiters.load() > 0; }, std::chrono::seconds(10));
        // Compared before the lock is given up, as the ship may rightly be made straight
        // afterwards.
        madeMeanwhile = registeredObjectCount() != before;
        unlockSystem(home);
        freeThreadData();
    });
    ASSERT_EQ(locked.get_future().wait_for(waitLimit), std::future_status::ready);
    // Blocks inside spawnShip until the holder unlocks the system.
    const int spawned = run(true, "return spawnShip(planet.getOwner(), design(planet), sys.toSystem(), "
                                  "vector(40, 0, 0)) is null ? 0 : 1;", nullptr, withDesign);
    appState.galaxyLive.store(false);
    // The two flags are plain bools written by the other thread, so they may be read only after
    // the join.
    holder.join();
    EXPECT_EQ(spawned, 1);
    EXPECT_TRUE(spawnWaited) << "the spawn never waited for its system's own lock";
    EXPECT_FALSE(madeMeanwhile) << "the ship was being made while another thread held its system's lock";
    EXPECT_FALSE(home->SystemLockable::lock.heldByCurrentThread()) << "the guard gave the lock back";
}

// The arguments start as "none" and 7, so a call that cleared them to an empty text and 0 would be
// noticed.
TEST_F(DesignScripts, AShipWithoutAShipSetIconLeavesTheArguments)
{
    EXPECT_EQ(run(false, "string bank = \"none\"; uint index = 7; ship.toHulledObj().getSpriteIcon(bank, index);"
                         "return bank == \"none\" && index == 7 ? 1 : 0;"),
              1);
}

// The script asks both a ship of the player and a foreign one to cease fire, yet only one message
// may leave: the call for the foreign ship is dropped on the client.
TEST_F(DesignScripts, ClientCeaseFireAsksTheHostForOwnShipsOnly)
{
    CommandLoopback loop;
    loop.client = true;
    EXPECT_EQ(run(false, "ship.toHulledObj().ceaseFire(); foreign.toHulledObj().ceaseFire(); return 1;", nullptr, ""),
              1);
    ASSERT_EQ(loop.sent.size(), 1u);
    EXPECT_EQ(loop.sent[0].bytes[0], objectCommandMessage);
    EXPECT_EQ(loop.sent[0].bytes[1], cmdCeaseFire);
}

} // namespace
} // namespace qvtest
