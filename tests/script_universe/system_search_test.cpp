// The best-system search: scripts' settings and scores, the search thread's results, and its behaviour under locks
// that scripts hold and at teardown.
#include <angelscript.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "foundation/foundation_state.h"
#include "foundation/random.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "orders/system_search.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/galaxy.h"
#include "universe/hulled.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {

// Each test's module: `settings` searches with `statScore` unless the case's setup says otherwise. Every system's
// "Score" statistic for the active empire is set by the fixture.
const char* const searchModule = R"(
SysSearchSettings settings;

float statScore(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    return stats.getStat(s.getEmpire(0), "Score");
}
// Best where the statistic is closest to value 0.
float nearValue(SysSearchSettings& s, const SysStats& stats) {
    float d = stats.getStat(s.getEmpire(0), "Score") - s[0];
    return 10 - d * d;
}
class PickTwo : SysSearchCallback {
    float call(System@ sys, SysSearchSettings& s, const SysStats& stats) {
        return stats.getStat(s.getEmpire(0), "Score") == 2 ? 1 : 0;
    }
}
float failOnTop(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    float score = stats.getStat(s.getEmpire(0), "Score");
    if (score == 5) {
        array<int> none;
        none[1] = 0;
    }
    return score;
}
float belowZero(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    return stats.getStat(s.getEmpire(0), "Score") - 10;
}
float strength(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    return stats.getStrength(s.getEmpire(0));
}
float civilStrength(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    return stats.getCivStrength(s.getEmpire(0));
}
float nullEmpire(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    return stats.getStat(null, "Score") + stats.getPresence(null) + 1;
}
void startByStat() {
    settings.addEmpire(getActiveEmpire());
    settings.setCallback("statScore");
    settings.findBestSystem();
}
bool finished() { return settings.searchFinished; }
System@ best() { return settings.getBestSystem(); }
)";

// The search itself runs on its own thread, and the tests see it only through scripts: build()
// compiles a module, call() starts a search in it, waitForSearch() polls the module's finished(),
// and best() fetches the winner. These helpers ask about the module's global `settings`; tests
// with other settings define their own script functions.
class SystemSearch : public qvtest::UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        // The order of these calls is the order in which the galaxy holds the systems, behind home
        // and away. It decides ties and which system the search visits first.
        near = addSystem(1000);
        nearest = addSystem(500);
        behind = addSystem(-3000);
        // Score 0 at home, 5 away, 3 near, 2 nearest, 4 behind.
        const float scores[] = {0, 5, 3, 2, 4};
        // Written before the search thread is launched, so no walk can be reading the statistics
        // meanwhile.
        for (int i = 0; i < 5; ++i)
            getSystemStats(*system(i)->getStats(), one).value(L"Score") = scores[i];
        universeState.currentGalaxy = galaxy;
        // Last, when the galaxy is current and the scores are in place.
        launchSystemSearch();
    }

    void TearDown() override
    {
        // Stopped before anything else: until it has been joined, the search thread may still walk
        // the galaxy and run script callbacks.
        stopSystemSearch();
        universeState.currentGalaxy = nullptr;
        UniverseScripts::TearDown();
    }

    solarSystem* addSystem(float x)
    {
        auto* made = new solarSystem();
        made->position = {x, 0, 0};
        made->setParent(galaxy);
        return made;
    }
    // In the order the galaxy holds them: home, away, near, nearest, behind.
    solarSystem* system(int i) const
    {
        solarSystem* all[] = {home, away, near, nearest, behind};
        // An index outside 0 to 4 gives null, which is how an expected value of -1 comes to mean
        // "no system".
        return i >= 0 && i < 5 ? all[i] : nullptr;
    }

    // The module "search" from the common text and the case's own.
    void build(const std::string& extra)
    {
        // Always creating replaces an earlier module of this name, so each build starts with fresh
        // script globals. The table-driven test relies on that: no callback, empire or search
        // position carries over from one case to the next.
        asIScriptModule* module = scriptState.serverEngine->GetModule("search", asGM_ALWAYS_CREATE);
        const std::string code = std::string(searchModule) + extra;
        module->AddScriptSection("search", code.c_str());
        // Build reports errors as a negative number; the engine's log then names the script line.
        ASSERT_GE(module->Build(), 0) << log();
    }
    asIScriptFunction* function(const char* decl) const
    {
        // The declaration must match the script's return and parameter types, as no lookup by name
        // alone is made; null comes back when nothing matches.
        return scriptState.serverEngine->GetModule("search")->GetFunctionByDecl(decl);
    }
    // Runs a function of the module with no arguments, or with one object (as the pointer of the parameter's own
    // type: a solarSystem* for System@, a generic_object* for Object@); false when it did not finish.
    bool call(const char* decl, void* argument = nullptr)
    {
        HookCall run(function(decl));
        if (!run)
            return false;
        // Without an argument the parameter is not set here. The scripts called that way name it
        // `unused` and do not touch it.
        if (argument)
            passBorrowedObject(run.get(), 0, argument);
        return run.execute();
    }
    bool finished()
    {
        HookCall run(function("bool finished()"));
        // A script bool comes back as a byte. A call that fails also counts as not finished, so a
        // broken script makes waitForSearch time out instead of passing.
        return run && run.execute() && run->GetReturnByte() != 0;
    }
    // The search's best system, or null (compared only: no reference kept).
    solarSystem* best()
    {
        HookCall run(function("System@ best()"));
        if (!run || !run.execute())
            return nullptr;
        // The context holds the returned handle only until `run` goes out of scope; afterwards the
        // pointer serves for comparison. Null is also returned when the call fails, so tests check
        // finished() before they read meaning into a null.
        return static_cast<solarSystem*>(run->GetReturnObject());
    }
    [[nodiscard]] bool waitForSearch()
    {
        // Each poll runs a script function on the calling thread, which must therefore not be one
        // that is inside a script call of its own.
        return qvtest::waitUntil([this] { return finished(); });
    }

    solarSystem* near = nullptr;
    solarSystem* nearest = nullptr;
    solarSystem* behind = nullptr;
};

struct SearchCase {
    const char* name;
    const char* setup; // statements on `settings` (and the system `sys`, which is `away`) before the search
    int expected;      // the system that wins, as `system(i)`; -1 for none
};

TEST_F(SystemSearch, FindsTheBestSystemByTheScriptsScore)
{
    // With the scores 0, 5, 3, 2, 4 the plain maximum is away. Divided by distance, nearest gets 2
    // / 500 = 0.004 and beats near with 3 / 1000 = 0.003. nearValue with value 3 gives near 10,
    // away 10 - 4 = 6, and nearest and behind 9 each. belowZero reaches at most 5 - 10 = -5, so
    // nothing wins. failOnTop fails at away, which leaves behind with 4. nullEmpire scores 1 for
    // each system, and the first one, home, keeps the tie.
    const SearchCase cases[] = {
        {"the highest score", "settings.setCallback(\"statScore\");", 1},
        {"module and function named", "settings.setCallback(\"search::statScore\");", 1},
        {"scores divided by distance", "settings.setCallback(\"statScore\"); settings.setSearchPos(vector(0, 0, 0));",
         3},
        {"distance weighting turned off again",
         "settings.setCallback(\"statScore\"); settings.setSearchPos(vector(0, 0, 0)); settings.resetSearchPos();", 1},
        {"the avoided system is passed over", "settings.setCallback(\"statScore\"); settings.setAvoidSystem(sys);", 4},
        {"scores of zero and below count for nothing", "settings.setCallback(\"belowZero\");", -1},
        {"the form without the system, reading the values", "settings.setCallback(\"nearValue\"); settings[0] = 3;",
         2},
        {"a script object's call method", "PickTwo pick; settings.setCallback(pick);", 3},
        {"a callback that fails for a system scores nothing there", "settings.setCallback(\"failOnTop\");", 4},
        {"military strength", "settings.setCallback(\"strength\");", 4},
        {"civil strength", "settings.setCallback(\"civilStrength\");", 0},
        {"a null empire reads 0, and a tie keeps the first", "settings.setCallback(\"nullEmpire\");", 0},
    };
    // The two strengths are put on different systems, neither of them the winner by Score, so a
    // mix-up between the three statistics would change the result.
    getSystemStats(*behind->getStats(), one).militaryStrength = 7;
    getSystemStats(*home->getStats(), one).civilStrength = 2;
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a module of its own, with its setup pasted into start(). The active
        // empire is added first, as the callbacks read the statistics of empire 0.
        build(std::string("void start(System@ sys) {\n settings.addEmpire(getActiveEmpire());\n") + c.setup +
              "\n settings.findBestSystem();\n}\n");
        // The argument is what the setups call `sys`; the case with the avoided system uses it to
        // rule out the top scorer.
        ASSERT_TRUE(call("void start(System@)", away));
        ASSERT_TRUE(waitForSearch()) << "the search never finished";
        EXPECT_EQ(best(), system(c.expected));
    }
}

// Members that answer at once, each snippet returning 1 when right.
TEST_F(SystemSearch, SettingsMembers)
{
    // These snippets use local settings and not the module of the search tests. The value set has
    // the indexes 0 to 3, so 4 is the first to raise. getEmpire writes its second argument: 9 for
    // an entry added with that value, 0 for one added without, which is why w starts at 1.
    const struct {
        const char* name;
        const char* body;
        const char* exception;
    } cases[] = {
        {"no search yet: not finished, no system",
         "SysSearchSettings s; return !s.searchFinished && s.getBestSystem() is null ? 1 : 0;", ""},
        {"no such callback: finished at once without a system",
         "SysSearchSettings s; s.setCallback(\"missing\"); s.findBestSystem();"
         " return s.searchFinished && s.getBestSystem() is null ? 1 : 0;",
         ""},
        {"a value past 3", "SysSearchSettings s; s[4] = 1; return 1;",
         "Out-of-bounds when accessing SysSearchSettings value set"},
        {"values and their clearing",
         "SysSearchSettings s; s[0] = 1; s[3] = 4; float before = s[3]; s.clearValues();"
         " return before == 4 && s[0] == 0 && s[3] == 0 ? 1 : 0;",
         ""},
        {"an entry past the end is null",
         "SysSearchSettings s; s.addEmpire(getActiveEmpire(), 1); s.addEmpire(getActiveEmpire(), 2);"
         " uint v = 77; return s.getEmpire(5, v) is null && s.getEmpire(2) is null ? 1 : 0;",
         ""},
        {"entries with and without a value",
         "SysSearchSettings s; s.addEmpire(getActiveEmpire()); s.addEmpire(getActiveEmpire(), 9); uint v = 1;"
         " Empire@ e = s.getEmpire(1, v); uint w = 1; s.getEmpire(0, w);"
         " return e is getActiveEmpire() && v == 9 && w == 0 && s.getEmpire(2) is null ? 1 : 0;",
         ""},
        {"null empires are not added, and the list clears",
         "SysSearchSettings s; s.addEmpire(null); s.addEmpire(null, 3); uint none = s.empireCount;"
         " s.addEmpire(getActiveEmpire()); s.clearEmpires(); return none == 0 && s.empireCount == 0 ? 1 : 0;",
         ""},
        {"assignment copies values and empires",
         "SysSearchSettings a; a[2] = 5; a.addEmpire(getActiveEmpire(), 4); SysSearchSettings b; b = a; uint v = 0;"
         " b.getEmpire(0, v); return b[2] == 5 && b.empireCount == 1 && v == 4 ? 1 : 0;",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string exception;
        const int result = run(true, c.body, &exception);
        EXPECT_EQ(exception, c.exception);
        // A snippet that raised has no result of its own, so the 1 is required only where no
        // exception is expected.
        if (!*c.exception) {
            EXPECT_EQ(result, 1);
        }
    }
}

TEST_F(SystemSearch, ExistsOnTheServerEngineOnly)
{
    // The types are looked up on the server first, so the null on the client is not merely a
    // misspelt name.
    EXPECT_NE(scriptState.serverEngine->GetTypeInfoByName("SysSearchSettings"), nullptr);
    EXPECT_NE(scriptState.serverEngine->GetTypeInfoByName("SysSearchCallback"), nullptr);
    EXPECT_EQ(scriptState.clientEngine->GetTypeInfoByName("SysSearchSettings"), nullptr);
    EXPECT_EQ(scriptState.clientEngine->GetTypeInfoByName("SysStats"), nullptr);
}

TEST_F(SystemSearch, ANewSearchReplacesTheRunningOne)
{
    // Both searches start within one script call on the same settings. For value 3 the winner
    // would be near; for value 2 it is nearest with 10, ahead of near with 9. The two winners
    // differ, so a result left over from the first search would be noticed.
    build(R"(
void start(System@ unused) {
    settings.addEmpire(getActiveEmpire());
    settings.setCallback("nearValue");
    settings[0] = 3;
    settings.findBestSystem();
    settings[0] = 2;
    settings.findBestSystem();
}
)");
    ASSERT_TRUE(call("void start(System@)"));
    ASSERT_TRUE(waitForSearch());
    EXPECT_EQ(best(), nearest) << "the result of the first search";
}

TEST_F(SystemSearch, AssignmentCopiesTheCallbackButNotTheSearch)
{
    // The copy is assigned after the search of `settings` was started, so an assignment that also
    // took over the running search would leave the copy finished, or with a system, by the time it
    // is checked.
    build(R"(
SysSearchSettings copy;
void start(System@ unused) {
    startByStat();
    copy = settings;
}
bool copyUntouched() { return !copy.searchFinished && copy.getBestSystem() is null; }
void startCopy() { copy.findBestSystem(); }
bool copyFinished() { return copy.searchFinished; }
System@ copyBest() { return copy.getBestSystem(); }
)");
    ASSERT_TRUE(call("void start(System@)"));
    // Waits for the original's search first; only then does an untouched copy prove that the
    // result was not shared.
    ASSERT_TRUE(waitForSearch());
    {
        // The block ends this call, and gives its context back, before the next script function
        // runs.
        HookCall untouched(function("bool copyUntouched()"));
        ASSERT_TRUE(untouched.execute());
        EXPECT_TRUE(untouched->GetReturnByte());
    }
    ASSERT_TRUE(call("void startCopy()"));
    ASSERT_TRUE(qvtest::waitUntil([this] {
        HookCall done(function("bool copyFinished()"));
        return done.execute() && done->GetReturnByte();
    }));
    HookCall copyBest(function("System@ copyBest()"));
    ASSERT_TRUE(copyBest.execute());
    // The copy was given neither a callback nor an empire of its own. Finding the top scorer shows
    // that both came over with the assignment.
    EXPECT_EQ(copyBest->GetReturnObject(), away);
}

// Searches that arrive together share one walk; each keeps its own callback, values and result.
TEST_F(SystemSearch, SearchesOfOneBatchKeepTheirOwnResults)
{
    // The three winners differ: statScore takes away (5), nearValue with 4 takes behind (10
    // against 9 for away and near), and PickTwo takes nearest. `pick` is a local of start(), so
    // the settings must keep the callback object alive until the search has used it.
    build(R"(
SysSearchSettings byStat, byValue, byObject;
void start(System@ unused) {
    byStat.addEmpire(getActiveEmpire());
    byStat.setCallback("statScore");
    byValue.addEmpire(getActiveEmpire());
    byValue.setCallback("nearValue");
    byValue[0] = 4;
    byObject.addEmpire(getActiveEmpire());
    PickTwo pick;
    byObject.setCallback(pick);
    byStat.findBestSystem();
    byValue.findBestSystem();
    byObject.findBestSystem();
}
bool allFinished() { return byStat.searchFinished && byValue.searchFinished && byObject.searchFinished; }
System@ winner(int i) { return i == 0 ? byStat.getBestSystem() : i == 1 ? byValue.getBestSystem() : byObject.getBestSystem(); }
)");
    ASSERT_TRUE(call("void start(System@)"));
    // Waits for all three searches, since any one of them may be the last to finish.
    ASSERT_TRUE(qvtest::waitUntil([this] {
        HookCall done(function("bool allFinished()"));
        return done.execute() && done->GetReturnByte();
    }));
    // In the order of winner(i): by statistic, by value, by object.
    solarSystem* expected[] = {away, behind, nearest};
    for (int i = 0; i < 3; ++i) {
        HookCall winner(function("System@ winner(int)"));
        winner->SetArgDWord(0, asDWORD(i));
        ASSERT_TRUE(winner.execute());
        EXPECT_EQ(winner->GetReturnObject(), expected[i]) << "search " << i;
    }
}

TEST_F(SystemSearch, RunsAtOnceOnTheCallersThreadWhenSingleThreaded)
{
    build("");
    // Set after the build and just for the two calls below. finished() is asked once, without
    // waiting, because the search must have ended before findBestSystem returned.
    foundationState.singleThreaded = true;
    const bool started = call("void startByStat()");
    const bool done = finished();
    // Restored before the first assertion: the flag is global, and a test that ended early would
    // otherwise leave it on for the tests that follow.
    foundationState.singleThreaded = false;
    ASSERT_TRUE(started);
    EXPECT_TRUE(done);
    EXPECT_EQ(best(), away);
}

TEST_F(SystemSearch, LeavesTheGameSeedAlone)
{
    // The thread is stopped and launched again around the seeding, so that the launch as well as
    // the search runs after the known seed is set. A random draw or a reseeding by either would
    // change the 4321.
    stopSystemSearch();
    setGlobalRandomSeed(4321);
    launchSystemSearch();
    build("");
    ASSERT_TRUE(call("void startByStat()"));
    ASSERT_TRUE(waitForSearch());
    EXPECT_EQ(globalRandomSeed(), 4321u);
    // The seed is global, so it is put back to 0 for later tests.
    setGlobalRandomSeed(0);
}

// A search started while no thread runs waits for one; stopping finishes it, so that it holds nothing of the
// session's scripts afterwards.
TEST_F(SystemSearch, StoppingFinishesSearchesThatNoThreadRan)
{
    // Ends the thread that SetUp launched, so the search started below has nobody to run it.
    stopSystemSearch();
    build("");
    ASSERT_TRUE(call("void startByStat()"));
    EXPECT_FALSE(finished());
    // Here no thread is left to join, yet the waiting search must be marked finished, without a
    // system. TearDown stops the search once more, so repeated stops have to work.
    stopSystemSearch();
    EXPECT_TRUE(finished());
    EXPECT_EQ(best(), nullptr);
}

// A script thread that holds a system's lock (as a prepared order list does) while it runs script functions, or
// (null) runs functions that take their own locks.
class LockHolder {
public:
    LockHolder(solarSystem* locked, std::function<void()> whileLocked)
        : worker([this, locked, whileLocked] {
              initThreadData();
              lockSystem(locked, false);
              whileLocked();
              // Set only after the functions have returned and before the lock is given up; this
              // order is what ran() vouches for.
              ranPromise.set_value();
              // Bounded, so that the lock is given back in the end even if release() is never
              // called.
              releaseFuture.wait_for(qvtest::waitLimit);
              unlockSystem(locked);
              freeThreadData();
          })
    {
    }
    // Releases before it joins, so a test that leaves early through a failed assertion does not
    // sit out the worker's wait.
    ~LockHolder()
    {
        release();
        worker.join();
    }
    // True when the functions returned (with the lock still held) before the deadline.
    [[nodiscard]] bool ran() { return ranFuture.wait_for(qvtest::waitLimit) == std::future_status::ready; }
    void release()
    {
        // A promise may be set only once, and a second set_value throws. The flag lets the
        // destructor call this after the test already has. It is a plain bool, so release()
        // belongs to one thread, the one that owns the holder.
        if (!released)
            releasePromise.set_value();
        released = true;
    }

private:
    std::promise<void> ranPromise, releasePromise;
    std::future<void> ranFuture = ranPromise.get_future();
    std::shared_future<void> releaseFuture = releasePromise.get_future().share();
    bool released = false;
    // Must stay the last member. The thread starts during construction and uses the promises and
    // futures at once, so they have to be initialized before it; members are initialized in the
    // order of their declaration.
    qvtest::TestThread worker;
};

// The search needs the lock that the script holds: dropping its settings must not wait for it.
TEST_F(SystemSearch, SettingsDroppedUnderAHeldLockDoNotWaitForTheSearch)
{
    // `local` is destroyed when the function returns, with its search barely begun or still
    // waiting. Its destruction happens on the thread that holds the lock, so waiting there for the
    // search would be a deadlock.
    build(R"(
void startAndDrop() {
    SysSearchSettings local;
    local.addEmpire(getActiveEmpire());
    local.setCallback("statScore");
    local.findBestSystem();
}
)");
    LockHolder holder(away, [this] {
        call("void startByStat()");
        // A waiter on the lock of away shows that the search thread has passed home and now stands
        // at the held system. Only then is the second search started and dropped. A failed
        // assertion here leaves just the lambda, so ran() still reports.
        ASSERT_TRUE(qvtest::waitUntil([this] { return away->lockWaiters.load() > 0; }))
            << "the search thread never reached the held system";
        call("void startAndDrop()");
    });
    // Kept in a variable so that a stuck search can be stopped before the assertion ends the test;
    // otherwise the destructor would join a worker that never comes free.
    const bool ran = holder.ran();
    if (!ran)
        stopSystemSearch(); // the search gives up the lock it waits for, so the script can go on
    ASSERT_TRUE(ran) << "dropping the settings waited for a search that needs the script's lock";
    // The walk cannot be complete while away is locked, so a search reported as finished here
    // would have skipped that system.
    EXPECT_FALSE(finished()) << "finished without the held system";
    holder.release();
    ASSERT_TRUE(waitForSearch()) << "the search did not go on once the lock was released";
    // Away has the highest score, so this also shows that the held system was scored after the
    // wait and not left out.
    EXPECT_EQ(best(), away);
}

// The same with the lock that a prepared order list holds: the settings go out of scope before the list does.
TEST_F(SystemSearch, SettingsDroppedUnderAPreparedOrderListDoNotWaitForTheSearch)
{
    // The counter tells the script when the search is under way: it rises at home, the first
    // system, so the search is then about to need the system whose lock the order list holds. The
    // counting loop is bounded, and a search that never begins makes the function return false
    // instead of hanging.
    build(R"(
int scored = 0;
float countingScore(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    ++scored;
    return stats.getStat(s.getEmpire(0), "Score");
}
bool dropUnderOrders(Object@ foreign) {
    OrderList orders;
    if (!orders.prepare(foreign))
        return false;
    settings.addEmpire(getActiveEmpire());
    settings.setCallback("countingScore");
    settings.findBestSystem();
    // Home comes first; the system of the prepared list next.
    for (uint i = 0; i < 100000000 && scored == 0; ++i) {}
    SysSearchSettings local;
    local.setCallback("countingScore");
    local.findBestSystem();
    return scored > 0;
}
)");
    // Declared before the holder, so that it outlives the worker that writes it. It is read only
    // after ran() has succeeded, when the write is complete.
    bool prepared = false;
    // No system is locked by the holder itself: the order list takes the lock within the script
    // and lets go of it when the function returns. The foreign ship is passed as generic_object*,
    // the pointer type that belongs to Object@.
    LockHolder holder(nullptr, [this, &prepared] {
        HookCall run(function("bool dropUnderOrders(Object@)"));
        passBorrowedObject(run.get(), 0, static_cast<generic_object*>(foreignShip));
        prepared = run.execute() && run->GetReturnByte() != 0;
    });
    const bool ran = holder.ran();
    if (!ran)
        stopSystemSearch();
    ASSERT_TRUE(ran) << "dropping the settings waited for a search that needs the order list's lock";
    EXPECT_TRUE(prepared) << "the order list was not prepared, or the search never began";
    ASSERT_TRUE(waitForSearch()) << "the search did not go on once the list was released";
    // Both settings are queued with countingScore, but this asks about the global one, which has
    // an empire: away wins with 5.
    EXPECT_EQ(best(), away);
}

// Teardown while the search waits for a lock that the tearing-down thread holds.
TEST_F(SystemSearch, StoppingEndsASearchInFlight)
{
    build("");
    // Locked by the test's own thread, so the search can score home and then has to wait here.
    lockSystem(away, false);
    ASSERT_TRUE(call("void startByStat()"));
    // Without this wait the stop could come before the search reaches the lock, and the case of a
    // blocked search would not be tested.
    ASSERT_TRUE(qvtest::waitUntil([this] { return away->lockWaiters.load() > 0; }));
    // The stop runs on a second thread, so that a stop which hangs shows up as a missed deadline
    // and not as a test that never ends.
    qvtest::TestThread stopper([] { stopSystemSearch(); });
    const bool ended = stopper.endsWithin(qvtest::waitLimit);
    unlockSystem(away); // lets a stuck search go on, so that a failure ends too
    stopper.join();
    // Checked after the unlock and the join, so the lock is free and the stopper gone when a
    // failure leaves the test.
    ASSERT_TRUE(ended) << "the search thread was not joined";
    EXPECT_TRUE(finished()) << "a search cut short by the teardown is finished";
    EXPECT_EQ(best(), nullptr) << "home scores nothing, and the walk ended at away";
}

} // namespace
