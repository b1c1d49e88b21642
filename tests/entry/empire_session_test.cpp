// A whole game session with the empire library registered: the session reads the resources and the blockade
// rule, a new game makes the special empire that owns space, and the session's end clears them again.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/resources.h"
#include "tests/entry/registered_libraries.h"
#include "tests/entry/test_mod.h"
#include "universe/current_galaxy.h"
#include "universe/empire_link.h"
#include "universe/galaxy.h"
#include "universe/object_registry.h"

namespace {

// What the session had made while its galaxy was live.
struct LiveView {
    bool seen = false;
    bool spaceOwnsTheSystem = false;
    float blockadeRatio = -1;
    bool testiumIsCargo = false;
};

LiveView watchLiveGalaxy()
{
    LiveView view;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!galaxyLive.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (galaxyLive.load(std::memory_order_acquire) && currentGalaxy && currentGalaxy->getSystemCount() > 0) {
        view.seen = true;
        empire* space = getEmpireByID(specialEmpireID);
        view.spaceOwnsTheSystem = space != invalidEmpire() && currentGalaxy->getSystem(0)->getOwner() == space;
        view.blockadeRatio = empireLink->blockadeRatio();
        view.testiumIsCargo = getResourceDescriptor(L"Testium")->canBeCargo;
    }
    sessionActive = false;
    return view;
}

TEST(EmpireSession, TheSessionReadsTheRulesAndMakesSpace)
{
    qvtest::TinyMapMod mod("testempires");
    qvtest::writeFileBytes(mod.folder / "Game Data/resources.xml",
                           "<resources><resource name=\"Testium\"><canBeCargo/></resource></resources>\n");
    setGameSetting(L"GAME_BLOCKADES", 0);

    qvtest::registerLibrariesOnce();
    engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(engineDevice, nullptr);
    configSettings.uiThreadCount = 1;
    configSettings.bDisplayBackground = false;

    LiveView view;
    std::thread watcher([&view] { view = watchLiveGalaxy(); });
    const int next = runGameSession("tiny");
    watcher.join();

    EXPECT_TRUE(view.seen);
    EXPECT_TRUE(view.spaceOwnsTheSystem);
    EXPECT_EQ(view.blockadeRatio, 0.f) << "GAME_BLOCKADES 0 turns blockades off";
    EXPECT_TRUE(view.testiumIsCargo) << "the mod's resources file";
    EXPECT_EQ(next, screenMainMenu);
    EXPECT_EQ(getEmpireCount(), 0) << "the session's end clears the empires";
    EXPECT_EQ(getResourceDescriptor(L"Testium"), defaultResourceDescriptor());
    EXPECT_EQ(registeredObjectCount(), 0u);

    engineDevice->drop();
    engineDevice = nullptr;
    NamedRegistry<float>& settings = gameSettings();
    settings.erase(settings.find(L"GAME_BLOCKADES"));
}

} // namespace
