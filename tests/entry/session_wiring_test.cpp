// What a running game session hands to the universe: the planet types of "Game Data/PlanetTypes.xml", the planet
// and ship hooks of the game's own server modules, the rotation option for the movers, and the processing
// threads' profiler for the "Server Profiling" window.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/frame_loop.h"
#include "app/game_session.h"
#include "app/process_state.h"
#include "app/profiler_windows.h"
#include "app/session_state.h"
#include "tests/entry/null_device_session.h"
#include "tests/entry/test_mod.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/support/temp_home.h"
#include "universe/mobile_mover.h"
#include "universe/object_hooks.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/system_processing.h"

namespace fs = std::filesystem;

namespace {

// What the watcher saw while the session ran.
struct Seen {
    std::atomic<bool> live{false};
    std::atomic<unsigned> planetTypes{0};
    std::atomic<bool> shipHooks{false};
    std::atomic<bool> fakeRotation{false};
    std::atomic<bool> profiledRow{false};
};

// Waits (with a deadline) for the galaxy, looks, then ends the session.
void watch(Seen& seen)
{
    seen.live = qvtest::waitUntil([] { return appState.galaxyLive.load(std::memory_order_acquire); });
    if (seen.live) {
        seen.planetTypes = getPlanetTypeCount();
        seen.shipHooks = hasShipTickHook();
        seen.fakeRotation = fakeRotationEnabled();
        setProfiledProcessingThread(0);
        const ProfilerSources sources = sessionProfilerSources();
        const ProfileRowCallback row = [&](const std::string& name, int, double, double, double) {
            seen.profiledRow = seen.profiledRow || name == "System Processing";
        };
        (void)qvtest::waitUntil([&] {
            if (sources.serverReport)
                sources.serverReport(&row);
            return seen.profiledRow.load();
        });
        setProfiledProcessingThread(-1);
    }
    appState.sessionActive = false;
}

TEST(SessionWiring, TheSessionHandsItsDataAndOptionsToTheUniverse)
{
    qvtest::TinyMapMod mod("testmaps");
    qvtest::NullDeviceSession session;
    ASSERT_TRUE(session.ready());
    configSettings.bFakeRotation = true;
    setFakeRotation(false);

    Seen seen;
    qvtest::TestThread watcher([&seen] { watch(seen); });
    runGameSession("tiny");
    watcher.join();

    EXPECT_TRUE(seen.live);
    EXPECT_GE(seen.planetTypes.load(), 3u) << "the game's own planet types";
    EXPECT_TRUE(seen.shipHooks) << "the ship module's tick hook";
    EXPECT_TRUE(seen.fakeRotation);
    EXPECT_TRUE(seen.profiledRow) << "the profiled worker's section reaches the window's source";
    EXPECT_EQ(getPlanetTypeCount(), 0u) << "the session's end frees the types";
    EXPECT_FALSE(hasShipTickHook()) << "and forgets the hooks of its engine";
    EXPECT_EQ(registeredObjectCount(), 0u);
    configSettings.bFakeRotation = false;
    setFakeRotation(false);
}

} // namespace
