// Scripts looking at a system or an object through the scoped views: what each view shows on each engine, the
// locks they hold until their variable's scope ends (or the script stops), and two threads preparing views of the
// same two systems in opposite orders.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/docking.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/system_stats.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// How often the calling thread holds the system's lock: what the views took and not yet gave back.
int heldDepth(solarSystem* system) { return static_cast<SystemLockable*>(system)->lock.depthOfCurrentThread(); }

// The snippets below name the unseen system as `away` (foreign's system); `sys` is one's home system.
const char* const prelude = "System@ awayOf(Object@ o) { return o.getCurrentSystem(); }";

// Runs short script bodies against the base fixture's two systems with real locks. `heldDepth` is
// registered on both engines, so a snippet can report from inside a scope how many holds its own
// thread has, and the same function checks from C++ that nothing is left held once the script is
// over.
class ScopedLists : public UniverseScripts {
protected:
    void SetUp() override
    {
        // The base setup goes first: the lines below already use `one` and both engines.
        UniverseScripts::SetUp();
        wasSingleThreaded = foundationState.singleThreaded;
        foundationState.singleThreaded = false; // the system locks are real
        // Client views depend on what this empire sees, so each test starts without sight and
        // turns it on where it needs it.
        one->seeAll = false;
        // Registration returns a negative code on failure. The fatal assertion then skips the test
        // body but not TearDown, which is why the old flag is saved before this loop.
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
            ASSERT_GE(engine->RegisterGlobalFunction("int heldDepth(System@+)", asFUNCTION(heldDepth), asCALL_CDECL),
                      0);
    }
    void TearDown() override
    {
        // Checked before the flag is restored and the base teardown runs, while both systems are
        // still there to ask. It counts only the holds of the test's own thread.
        EXPECT_EQ(heldDepth(home), 0) << "a view kept its system locked";
        EXPECT_EQ(heldDepth(away), 0) << "a view kept its system locked";
        foundationState.singleThreaded = wasSingleThreaded;
        UniverseScripts::TearDown();
    }

    // Each snippet runs as a script of its own with `awayOf` available. Failures are not fatal, so
    // the remaining cases still run. Only the home system is checked after each case; a hold left
    // on the other one shows up in TearDown.
    void expectAll(std::initializer_list<Snippet> cases, bool server)
    {
        for (const Snippet& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(run(server, c.body, nullptr, prelude), c.expected) << c.body;
            EXPECT_EQ(heldDepth(home), 0) << "still locked after the script";
        }
    }
    // The body's return value is ignored and the exception text must match exactly. Both depths
    // are checked because the script stops in the middle of a scope: the view's lock has to be
    // given back by the cleanup of the stopped call, not by reaching the closing brace.
    void expectException(const char* body, const std::string& text, bool server)
    {
        SCOPED_TRACE(body);
        std::string exception;
        run(server, body, &exception, prelude);
        EXPECT_EQ(exception, text);
        EXPECT_EQ(heldDepth(home), 0) << "a stopped script kept its view's lock";
        EXPECT_EQ(heldDepth(away), 0) << "a stopped script kept its view's lock";
    }

    // The flag is global and outlives the fixture, so its earlier value is kept here for TearDown
    // to put back.
    bool wasSingleThreaded = true;
};

TEST_F(ScopedLists, SystemObjectListsShowTheirSystemAndLockItForTheirScope)
{
    // Each snippet packs several facts into the digits of one number. 211 is two children (200),
    // the planet at index 0 (10) and the ship at index 1 (1). 10 is one hold inside the scope and
    // none after it. In the two-system case, 1 means no hold left on the first system and one on
    // the second.
    const Snippet both[] = {
        {"the home system's objects, in order",
         "SysObjList l; l.prepare(sys); return l.childCount * 100 + (l.getChild(0) is planet ? 10 : 0) + "
         "(l.getChild(1) is ship ? 1 : 0);",
         211},
        {"held while in scope, given back after it",
         "int inside; { SysObjList l; l.prepare(sys); inside = heldDepth(sys); } return inside * 10 + heldDepth(sys);",
         10},
        {"the same system twice keeps one hold", "SysObjList l; l.prepare(sys); l.prepare(sys); return heldDepth(sys);",
         1},
        {"another system gives the first one back",
         "SysObjList l; l.prepare(sys); l.prepare(awayOf(foreign)); return heldDepth(sys) * 10 + "
         "heldDepth(awayOf(foreign));",
         1},
        {"null makes it unprepared and unlocked",
         "SysObjList l; l.prepare(sys); l.prepare(null); return l.childCount * 10 + heldDepth(sys);", 0},
        {"two views of one system", "SysObjList a; a.prepare(sys); SysObjList b; b.prepare(sys); return heldDepth(sys);",
         2},
    };
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "client");
        one->seeAll = true; // the client sees the home system
        for (const Snippet& c : both)
            expectAll({c}, server);
    }
    // Without sight the engines differ: the server still lists both objects, giving 2 * 10 + 1 =
    // 21, while the client's list is prepared but empty.
    one->seeAll = false;
    expectAll({{"server: the unseen system lists everything",
                "SysObjList l; l.prepare(awayOf(foreign)); return l.childCount * 10 + (l.getChild(1) is foreign ? 1 : 0);",
                21}},
              true);
    expectAll({{"client: the unseen system lists nothing",
                "SysObjList l; l.prepare(awayOf(foreign)); return l.childCount;", 0}},
              false);
    // With an empty list even index 0 is out of bounds. On the server, index 2 is the first one
    // past the two objects. A view that was never prepared gives a different text, so the two
    // mistakes can be told apart.
    expectException("SysObjList l; l.prepare(awayOf(foreign)); l.getChild(0); return 0;",
                    "Out-of-bounds index when getting system child", false);
    expectException("SysObjList l; l.prepare(sys); l.getChild(2); return 0;",
                    "Out-of-bounds index when getting system child", true);
    expectException("SysObjList l; l.getChild(0); return 0;", "SysObjList needs prepared before being used", true);
}

TEST_F(ScopedLists, SystemStatisticsAreReadWhereTheViewerMaySee)
{
    // The figures are written straight into the systems' statistics, one per system and empire, so
    // 12 and 7 can only come from the right pair.
    getSystemStats(*away->getStats(), two).value(L"str") = 12;
    getSystemStats(*home->getStats(), getEmpireByID(specialEmpireID)).value(L"spec") = 7;
    const char* readAway = "SystemStats st; st.prepare(awayOf(foreign)); return int(st.getStat(foreign.getOwner(), \"str\"));";
    // Reading and visibility are separate on the server: the same unseen system yields its figure
    // 12 in the first case and reports `visible` as false in the last.
    expectAll({
                  {"server: an unseen system's figure", readAway, 12},
                  {"a null empire reads the special empire",
                   "SystemStats st; st.prepare(sys); return int(st.getStat(null, \"spec\"));", 7},
                  {"a figure never set reads 0",
                   "SystemStats st; st.prepare(sys); return int(st.getStat(planet.getOwner(), \"none\"));", 0},
                  {"visible on the server is the player's sight",
                   "SystemStats st; st.prepare(awayOf(foreign)); return st.visible ? 1 : 0;", 0},
              },
              true);
    expectAll({{"client: not visible", "SystemStats st; st.prepare(awayOf(foreign)); return st.visible ? 1 : 0;", 0}},
              false);
    expectException(readAway, "Cannot access stats for unexplored system", false);
    expectException("SystemStats st; st.getStat(null, \"x\"); return 0;",
                    "SysPresenceList needs prepared before being used", true);
}

TEST_F(ScopedLists, SystemTagsWalkInTextOrder)
{
    // Added in reverse text order, so that "calm,rich" below proves sorting and not insertion
    // order.
    home->addTag(L"rich");
    home->addTag(L"calm");
    // A prepared view already stands on its first tag, so the walk calls `getTag` before the first
    // `next`. In the second case the first `next` moves from "calm" to "rich"; the two after it
    // must both be false, giving 0.
    expectAll({
                  {"a walk over two tags",
                   "SystemTags t; t.prepare(sys); string s; if (t.getCount() > 0) { s += t.getTag();"
                   " while (t.next()) s += \",\" + t.getTag(); } return s == \"calm,rich\" ? 1 : 0;",
                   1},
                  {"next past the end stays false",
                   "SystemTags t; t.prepare(sys); t.next(); return (t.next() ? 1 : 0) + (t.next() ? 2 : 0);", 0},
                  {"unprepared", "SystemTags t; return int(t.getCount()) + (t.next() ? 1 : 0);", 0},
                  {"a system without tags",
                   "SystemTags t; t.prepare(awayOf(foreign)); return int(t.getCount()) + (t.next() ? 1 : 0);", 0},
              },
              true);
    // `getCount` and `next` quietly return 0 and false on an empty or unprepared view, but
    // `getTag` throws, with a different text for each of the two.
    expectException("SystemTags t; t.prepare(awayOf(foreign)); t.getTag(); return 0;",
                    "Attempted to access invalid tag in system tag list", true);
    expectException("SystemTags t; t.getTag(); return 0;", "Attempted to access invalid system tag list", true);
}

TEST_F(ScopedLists, DockedListsAndObjectLocks)
{
    ship->bayCapacity = 100;
    auto* fighter = new objHulled(nullptr, one, nullptr);
    fighter->setParent(home);
    ASSERT_TRUE(dockObject(ship, fighter));
    one->seeAll = true;
    // The ship is in the home system, so locking it or listing what is docked in it takes that
    // system's lock. That is why a lock on the system and one on the ship add up to a depth of 2.
    expectAll({
                  {"the docked object",
                   "ObjDockedList d; d.prepare(ship); return d.childCount * 10 + (d.getChild(0) !is null ? 1 : 0);",
                   11},
                  {"past the count is null without an exception",
                   "ObjDockedList d; d.prepare(ship); return d.getChild(1) is null ? 1 : 0;", 1},
                  {"held while prepared", "ObjDockedList d; d.prepare(ship); return heldDepth(sys);", 1},
                  {"a system's lock and a ship's together",
                   "ObjectLock a(sys); ObjectLock b(ship); return heldDepth(sys);", 2},
                  {"a null object locks nothing", "ObjectLock a(null); return heldDepth(sys);", 0},
              },
              true);
    expectAll({{"client: another empire's carrier shows nothing",
                "ObjDockedList d; d.prepare(foreign); return d.childCount + (d.getChild(0) is null ? 10 : 0);", 10}},
              false);
    expectException("ObjDockedList d; d.getChild(0); return 0;", "ObjDockedList needs prepared before being used", true);
    // Ends the docking while both objects still exist, before the fixture is torn down.
    undockObject(ship, fighter);
}

TEST_F(ScopedLists, TheDeprecatedGalaxyListWarnsOnceAndReadsTheLiveList)
{
    universeState.currentGalaxy = galaxy;
    // List `a` is never prepared and `b` is prepared with null, yet both read the current galaxy:
    // 2 systems * 10, plus 1 for the foreign ship's system at index 1.
    expectAll({{"two lists",
                "GalaxySystemList a; GalaxySystemList b; b.prepare(null);"
                "return a.childCount * 10 + (b.getChild(1) is awayOf(foreign) ? 1 : 0);",
                21}},
              true);
    expectException("GalaxySystemList a; a.getChild(2); return 0;", "Out-of-bounds index when getting galaxy child",
                    true);
    // Read after two scripts have created three lists between them, so a warning per list or per
    // script would appear more than once.
    const std::string text = log();
    const std::string line = "GalaxySystemList is deprecated.";
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    // If the line is missing altogether, `first + 1` wraps to 0 and this search finds nothing
    // either, so only the check above fails.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged more than once:\n" << text;
    // The universe state is global: it must not keep pointing at this test's galaxy.
    universeState.currentGalaxy = nullptr;
}

// Each pass takes both systems' locks, one thread the home system first, the other the away system first. Taken
// in the order the script asks, the two threads soon hold one system each and wait for the other forever.
const char* const crossScript = R"(
int cross(System@ first, System@ second, int passes) {
    int seen = 0;
    for (int i = 0; i < passes; ++i) {
        SysObjList a; a.prepare(first);
        SysObjList b; b.prepare(second);
        seen += a.childCount + b.childCount;
    }
    return seen;
}
)";

TEST_F(ScopedLists, TwoThreadsPreparingTheSameSystemsInOppositeOrdersFinish)
{
    asIScriptModule* module = scriptState.serverEngine->GetModule("cross", asGM_ALWAYS_CREATE);
    module->AddScriptSection("cross", crossScript);
    ASSERT_GE(module->Build(), 0) << log();
    asIScriptFunction* cross = module->GetFunctionByDecl("int cross(System@, System@, int)");
    ASSERT_NE(cross, nullptr);

    constexpr int passes = 2000;
    std::atomic<int> finished{0};
    // The -1 stays if a call could not be prepared or did not finish, and so cannot pass for the
    // expected 4 * 2000 = 8000.
    int results[2] = {-1, -1};
    std::vector<qvtest::TestThread> threads;
    for (int t = 0; t < 2; ++t) {
        // `t` is copied because the loop changes it while the threads run. Everything else is
        // captured by reference, so these locals must outlive both threads.
        threads.emplace_back([&, t] {
            // Thread data is set up before the script call and freed after it; the inner block
            // destroys the call, and with it the context, in between.
            initThreadData();
            {
                HookCall call(cross);
                if (call) {
                    // Thread 0 passes home then away, thread 1 away then home: this swap creates
                    // the opposite orders.
                    passBorrowedObject(call.get(), 0, t ? away : home);
                    passBorrowedObject(call.get(), 1, t ? home : away);
                    call->SetArgDWord(2, asDWORD(passes));
                    if (call.execute())
                        results[t] = int(call->GetReturnDWord());
                }
            }
            freeThreadData();
            finished.fetch_add(1, std::memory_order_release);
        });
    }
    // Waiting on the counter instead of joining at once lets a deadlock end the wait with a
    // failure, where a join would hang forever.
    if (!waitUntil([&] { return finished.load(std::memory_order_acquire) == 2; })) {
        // Deadlocked threads can be neither joined nor left behind with this test's objects.
        std::fputs("scoped lists: two threads preparing views in opposite orders deadlocked\n", stderr);
        std::abort();
    }
    for (qvtest::TestThread& thread : threads)
        thread.join();
    // Each pass sees both systems' two objects, also after a thread gave a view's lock up for a moment.
    EXPECT_EQ(results[0], 4 * passes);
    EXPECT_EQ(results[1], 4 * passes);
}

} // namespace
} // namespace qvtest
