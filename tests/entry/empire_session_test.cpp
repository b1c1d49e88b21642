// A whole game session with the empire library registered: the session reads the resources and the blockade
// rule, a new game makes the special empire that owns space, and the session's end clears them again.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/resources.h"
#include "empire/traits.h"
#include "tests/entry/null_device_session.h"
#include "tests/entry/test_mod.h"
#include "tests/support/test_thread.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

// Waits for the galaxy to go live; false at the deadline.
bool waitForLiveGalaxy()
{
    // A steady clock keeps the limit at sixty seconds even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!appState.galaxyLive.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read once more, so a galaxy that went live just as the deadline passed still counts.
    return appState.galaxyLive.load(std::memory_order_acquire);
}

// What the session had made while its galaxy was live.
struct LiveView {
    // The defaults are values the test rejects, so a galaxy that never goes live fails the checks;
    // the ratio starts at -1 because 0 is the expected result.
    bool seen = false;
    bool spaceOwnsTheSystem = false;
    float blockadeRatio = -1;
    bool testiumIsCargo = false;
};

LiveView watchLiveGalaxy()
{
    LiveView view;
    // The order matters: the galaxy is looked at only after it is live, and system 0 is asked for
    // only once the count shows that it exists.
    if (waitForLiveGalaxy() && universeState.currentGalaxy && universeState.currentGalaxy->getSystemCount() > 0) {
        view.seen = true;
        empire* space = getEmpireByID(specialEmpireID);
        // The comparison with the invalid empire comes first, so a failed lookup cannot pass by
        // matching a system that has no real owner.
        view.spaceOwnsTheSystem = space != invalidEmpire() && universeState.currentGalaxy->getSystem(0)->getOwner() == space;
        view.blockadeRatio = empireLink->blockadeRatio();
        view.testiumIsCargo = getResourceDescriptor(L"Testium")->canBeCargo;
    }
    // Done after a timeout as well: the test's own thread is inside runGameSession and relies on
    // this to end the session.
    appState.sessionActive = false;
    return view;
}

TEST(EmpireSession, TheSessionReadsTheRulesAndMakesSpace)
{
    qvtest::TinyMapMod mod("testempires");
    qvtest::writeFileBytes(mod.folder / "Game Data/resources.xml",
                           "<resources><resource name=\"Testium\"><canBeCargo/></resource></resources>\n");
    // Set before the session starts, because the session reads the blockade rule as it sets up.
    setGameSetting(L"GAME_BLOCKADES", 0);

    qvtest::NullDeviceSession session;
    ASSERT_TRUE(session.ready());

    LiveView view;
    // runGameSession holds this thread until the session is over, so a second thread has to look
    // at the live state and then end it. The view needs no lock, since it is read only after
    // join().
    qvtest::TestThread watcher([&view] { view = watchLiveGalaxy(); });
    const int next = runGameSession("tiny");
    watcher.join();

    EXPECT_TRUE(view.seen);
    EXPECT_TRUE(view.spaceOwnsTheSystem);
    EXPECT_EQ(view.blockadeRatio, 0.f) << "GAME_BLOCKADES 0 turns blockades off";
    EXPECT_TRUE(view.testiumIsCargo) << "the mod's resources file";
    EXPECT_EQ(next, screenMainMenu);
    EXPECT_EQ(getEmpireCount(), 0) << "the session's end clears the empires";
    // The same name gave the mod's cargo resource during the session; now the lookup falls back to
    // the default descriptor, which shows that the table was emptied.
    EXPECT_EQ(getResourceDescriptor(L"Testium"), defaultResourceDescriptor());
    EXPECT_EQ(registeredObjectCount(), 0u);
    NamedRegistry<float>& settings = gameSettings();
    // The settings outlast the session, so the entry is removed to keep blockades from staying off
    // for later tests in this program.
    settings.erase(settings.find(L"GAME_BLOCKADES"));
}

// What the game's own diplomacy content had given the live session.
struct DiplomacyView {
    // As in LiveView, everything starts false, so a session that never goes live fails each check.
    bool peaceHasItsHooks = false;
    bool tradeIsThere = false;
    bool traitsAreThere = false;
    bool spaceHasAMind = false;
};

DiplomacyView watchDiplomacy()
{
    DiplomacyView view;
    if (waitForLiveGalaxy()) {
        const ScriptClauseDescriptor* peace = findClauseDesc(L"peace");
        // The clause must exist before its hooks are read, and all three have to be bound; one
        // missing hook makes the result false.
        view.peaceHasItsHooks = peace && peace->beginHook && peace->tickHook && peace->endHook;
        view.tradeIsThere = findClauseDesc(L"trade") != nullptr;
        // Two traits are looked up by id, and the category count must be exactly 2, so adding a
        // category to the game's content means changing this number.
        view.traitsAreThere = findTrait(L"hardy") && findTrait(L"guilds") && traitCategories().size() == 2;
        const empire* space = getEmpireByID(specialEmpireID);
        // A mind is complete only with its script object and both functions, the tick and the
        // diplomacy one.
        view.spaceHasAMind = space->aiObject && space->aiTickFunction && space->aiDiplomacyFunction;
    }
    // Ends the session whether or not anything was seen, or the test would stay in runGameSession.
    appState.sessionActive = false;
    return view;
}

TEST(EmpireSession, TheGamesTreatiesTraitsAndMindsComeWithTheSessionAndGoWithIt)
{
    // No files are written into this mod here, unlike in the test above, so the treaties and
    // traits seen are the game's own.
    qvtest::TinyMapMod mod("testdiplomacy");
    qvtest::NullDeviceSession session;
    ASSERT_TRUE(session.ready());

    DiplomacyView view;
    qvtest::TestThread watcher([&view] { view = watchDiplomacy(); });
    runGameSession("tiny");
    watcher.join();

    EXPECT_TRUE(view.peaceHasItsHooks) << "the clauses load after the server scripts are built";
    EXPECT_TRUE(view.tradeIsThere);
    EXPECT_TRUE(view.traitsAreThere);
    EXPECT_TRUE(view.spaceHasAMind) << "\"empire_ai\" gives every registered empire its mind";
    // Checked after runGameSession has returned: the clauses and traits that the watcher found
    // live must be gone from the registries.
    EXPECT_EQ(getClauseDescCount(), 0u) << "the session's end clears what it loaded";
    EXPECT_TRUE(traitsById().empty());
}

} // namespace
