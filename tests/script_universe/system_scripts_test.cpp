// Scripts on systems and the galaxy: who is present, explored and at war there, tags and effects under the system's
// lock, the client's render-group readings, and the galaxy's systems, also while another thread adds systems.
// Snippets receive planet (one's), ship (one's), foreign (two's ship) and sys (the system of planet and ship).
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/SColor.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/app_state.h"
#include "app/session_state.h"
#include "design/effects/effect_registry.h"
#include "empire/empire.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/test_thread.h"
#include "universe/effect_link.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/hulled.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace qvtest {
namespace {

using Clock = std::chrono::steady_clock;

// Packs a colour into one integer, so that a snippet can compare all four channels at once.
unsigned colourWord(irr::video::SColor colour) { return colour.color; }

// Set by a running script and polled by the grower thread. The release store pairs with the
// acquire load there.
std::atomic<bool> growthAsked{false};
void startGrowth() { growthAsked.store(true, std::memory_order_release); }

class SystemScripts : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        // Set once the base set-up has run, and cleared before the base teardown, so that the
        // global pointer does not outlast the fixture's galaxy.
        universeState.currentGalaxy = galaxy;
        // The flag is at file level and keeps its value from an earlier test; left set, it would
        // let the grower start before its script does.
        growthAsked.store(false);
        // Each helper goes to the one engine whose snippets call it: colours are read on the
        // client, and growth is started from a server script.
        scriptState.clientEngine->RegisterGlobalFunction("uint colourWord(Color)", asFUNCTION(colourWord), asCALL_CDECL);
        scriptState.serverEngine->RegisterGlobalFunction("void startGrowth()", asFUNCTION(startGrowth), asCALL_CDECL);
    }
    void TearDown() override
    {
        universeState.currentGalaxy = nullptr;
        UniverseScripts::TearDown();
        // Cleared here and not in the test that sets it, so it is also reset when an assertion
        // ends that test early. The effects registered by a test go the same way.
        appState.galaxyLive.store(false);
        clearEffects();
    }
    // The system's masks as its tick leaves them.
    void tickHome()
    {
        // The clock moves by the same 0.1 that the tick is given, so game time and the tick's step
        // agree.
        setGameTime(currentGameTime() + 0.1);
        home->tick(0.1f);
    }
};

TEST_F(SystemScripts, EveryPresenceTestOfNobodyIsFalse)
{
    // Sight of everything belongs to one and must not leak into the answers for a null empire.
    one->seeAll = true;
    const char* tests[] = {"isVisibleTo",   "hasExplored",     "hasEnemiesOf",    "hasEnemyMilitaryOf",
                           "hasEnemyPlanetsOf", "hasMilitary", "hasPlanets",      "isContestedFor",
                           "isBlockadedFor"};
    for (const char* test : tests) {
        SCOPED_TRACE(test);
        // One snippet is built for each method name; the null is passed through a typed Empire
        // handle. Both engines must answer false without raising an exception.
        const std::string body = std::string("System@ s = sys; Empire@ none = null; return s.") + test + "(none) ? 1 : 0;";
        EXPECT_EQ(run(true, body), 0);
        EXPECT_EQ(run(false, body), 0);
    }
}

// Sight needs someone present whose vision the empire shares; exploration is never lost. (The ticks also tick the
// planet, which an empty planet leaves: the ship stands for its empire.)
TEST_F(SystemScripts, PresenceFollowsWhoIsThereAndExplorationStays)
{
    // Switched on after the fixture has placed its own ship, so that of the two ships only the
    // foreign one, moved below, enters while the game is live.
    appState.galaxyLive.store(true);
    // Makes two an enemy in one's mask, which the hasEnemiesOf(a) check depends on.
    one->enemyMask = two->ownBit();
    foreignShip->setParent(home);
    tickHome();
    // Each check adds its own power of ten, so the sum reads as digits. 111 means that b sees the
    // system, has explored it and counts as an enemy of a there, while a neither sees nor has
    // explored it.
    const char* checks = "System@ s = sys; Empire@ a = ship.getOwner(); Empire@ b = foreign.getOwner();"
                         "return (s.isVisibleTo(b) ? 1 : 0) + (s.hasExplored(b) ? 10 : 0) + (s.hasEnemiesOf(a) ? 100 : 0)"
                         "+ (s.isVisibleTo(a) ? 1000 : 0) + (s.hasExplored(a) ? 10000 : 0);";
    EXPECT_EQ(run(true, checks), 111) << "only the arrival of the live game is present";
    // The presence masks are refreshed by the tick, so the move alone is not enough. Afterwards
    // the digits for sight and for enemies drop out, and the 10 for exploration stays.
    foreignShip->setParent(away);
    tickHome();
    EXPECT_EQ(run(true, checks), 10) << "gone, but explored";
    // No tick follows: seeAll counts at once. It adds 1000 and 10000 for a to the 10 that b keeps
    // from its earlier visit.
    one->seeAll = true;
    EXPECT_EQ(run(true, checks), 11010) << "an empire that sees all sees and has explored everything";
}

TEST_F(SystemScripts, TagsAndEffectsOfASystem)
{
    // The two names that the snippets build effects from. "Wind" is left unregistered, and
    // removing it must change nothing.
    registerEffect(L"Heat");
    registerEffect(L"Cold");
    // Tags act as a set, where one removal undoes two additions; effects act as a list, where one
    // removal takes one entry. The last snippet returns 0 whatever happens, as its outcome is
    // checked natively below.
    expectSnippets({
        {"a tag added twice and removed once is gone",
         "System@ s = sys; s.addTag(\"Nebula\"); s.addTag(\"Nebula\"); s.removeTag(\"Nebula\");"
         "return s.hasTag(\"Nebula\") ? 1 : 0;",
         0},
        {"removing an absent tag", "System@ s = sys; s.addTag(\"Rich\"); s.removeTag(\"Poor\"); return s.hasTag(\"Rich\") ? 1 : 0;", 1},
        {"one removal takes one of two effects of a name",
         "System@ s = sys; s.addEffect(Effect(\"Heat\")); s.addEffect(Effect(\"Cold\")); s.addEffect(Effect(\"Heat\"));"
         "s.removeEffect(\"Heat\"); s.removeEffect(\"Wind\"); return 0;",
         0},
    });
    // The list was Heat, Cold, Heat. Removing one Heat takes the first, so Cold and Heat remain in
    // that order. The size is asserted because both entries are indexed next.
    ASSERT_EQ(home->getSystemEffects().size(), 2u);
    EXPECT_EQ(effectLink->effectName(home->getSystemEffects()[0].effect), L"Cold");
    EXPECT_EQ(effectLink->effectName(home->getSystemEffects()[1].effect), L"Heat");
    // "Rich" was added by a server snippet; the client engine looks at the same system object.
    EXPECT_EQ(run(false, "System@ s = sys; return s.hasTag(\"Rich\") ? 1 : 0;"), 1) << "the client reads tags too";
}

// A thread that holds the system's lock (as a tag walk does) never sees the tags change under it.
TEST_F(SystemScripts, ATagChangeWaitsForTheSystemsLock)
{
    // Tells the main thread that the lock is held. Without it the script could add the tag before
    // the holder gets the lock, and the check under the lock would fail for no reason.
    std::promise<void> locked;
    std::atomic<bool> changedUnderLock{false};
    qvtest::TestThread holder([&] {
        // The thread sets up its own thread data before it takes a lock, and frees it only after
        // giving the lock back.
        initThreadData();
        lockSystem(home, false);
        locked.set_value();
        // Gives the script on the main thread time to reach addTag while the lock is held. The tag
        // is looked up just before unlocking, when an addition that ignored the lock would show.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        changedUnderLock = home->hasTag(L"Held");
        unlockSystem(home);
        freeThreadData();
    });
    ASSERT_EQ(locked.get_future().wait_for(qvtest::waitLimit), std::future_status::ready);
    run(true, "System@ s = sys; s.addTag(\"Held\"); return 0;");
    // The join comes before the results are read, so the holder has finished with both the flag
    // and the system.
    holder.join();
    EXPECT_FALSE(changedUnderLock.load());
    EXPECT_TRUE(home->hasTag(L"Held"));
}

TEST_F(SystemScripts, AClientSystemWithoutARenderGroupAnswersTheDefaults)
{
    // The defaults are opaque white for the ring colour and 0 for the last intel time.
    EXPECT_EQ(run(false, "System@ s = sys; return colourWord(s.getRingColor()) == 0xFFFFFFFF ? 1 : 0;"), 1);
    EXPECT_EQ(run(false, "System@ s = sys; return int(s.getLastIntel());"), 0);
}

TEST_F(SystemScripts, TheGalaxyAndItsSystems)
{
    // The fixture's galaxy has two systems, home and away: 2 * 10 + 2 = 22. In the second snippet
    // index 0 is sys (1) and index 1 is not (10), which makes 11.
    expectSnippets({
        {"the galaxy's count and the global count", "return int(getGalaxy().getSystemCount() * 10 + getSystemCount());", 22},
        {"the systems in order", "Object@ first = getSystem(0); Object@ second = getGalaxy().getSystem(1);"
                                 "return (first is sys ? 1 : 0) + (second is sys ? 0 : 10);",
         11},
        {"the galaxy's own method says null past the end", "return getGalaxy().getSystem(2) is null ? 1 : 0;", 1},
        {"the galaxy as a system is the galaxy",
         "Galaxy@ g = getGalaxy(); Object@ b = g; System@ s = b; Object@ a = s;"
         "return a is b && !s.hasExplored(planet.getOwner()) ? 1 : 0;",
         1},
    });
    std::string exception;
    // Past the end, the global getSystem raises an exception where the galaxy's own method answers
    // null. The run then reports -1 and not a value of the snippet.
    EXPECT_EQ(run(true, "return getSystem(getSystemCount()) is null ? 1 : 0;", &exception), -1);
    EXPECT_EQ(exception, "Out-of-bounds index when getting galaxy child");
}

// Scripts read the galaxy's list while a thread makes systems: every index below the count they read names a
// system.
TEST_F(SystemScripts, TheGlobalSystemListIsReadSafelyWhileItGrows)
{
    constexpr unsigned added = 3000;
    qvtest::TestThread grower([this] {
        initThreadData();
        // The wait for the script is bounded, so that the thread ends and can be joined even if
        // the script never calls startGrowth.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!growthAsked.load(std::memory_order_acquire) && Clock::now() < deadline)
            std::this_thread::yield();
        for (unsigned i = 0; i < added; ++i) {
            auto* system = new solarSystem();
            // Placed before it joins the galaxy, since from then on the script may reach it.
            system->position = {float(i) * 200.f, 0, 10000.f};
            system->setParent(galaxy); // its world reference goes with the galaxy's kill
        }
        freeThreadData();
    });
    // The newest index is read in each round, and the remainder walks through the older ones. The
    // count starts at 2, so n - 1 and the remainder are valid. The round limit ends the loop if
    // the grower is slow; for that reason the snippet asks only that some growth was seen (more
    // than 2), not all of it.
    const std::string body = "startGrowth(); uint seen = 0;"
                             "for (uint round = 0; round < 2000000 && seen < " + std::to_string(added + 2) + "; ++round) {"
                             "  uint n = getSystemCount(); if (n < seen) return -2; seen = n;"
                             "  if (getSystem(n - 1) is null || getSystem(round % n) is null) return -3;"
                             "}"
                             "return seen > 2 ? 1 : 0;";
    EXPECT_EQ(run(true, body), 1) << "every system read exists, and the count never falls";
    // The script may end before the grower does, so the final count is compared after the join:
    // 3000 + 2.
    grower.join();
    EXPECT_EQ(galaxy->getSystemCount(), added + 2);
}

} // namespace
} // namespace qvtest
