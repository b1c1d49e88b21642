// A game session runs the best-system search for its scripts, and its end stops the search thread.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <atomic>
#include <thread>

#include "app/app_state.h"
#include "app/game_session.h"
#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/entry/null_device_session.h"
#include "tests/entry/test_mod.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/object_registry.h"

namespace {

// Three systems in a row; the map starts a search before the session has launched the search thread, and it is
// the third system, furthest along x, that wins.
const char* const searchMap = R"(
SysSearchSettings search;
float alongX(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    const Object@ obj = sys;
    return obj.getPosition().x + 1;
}
void makeMap(Galaxy@ galaxy) {
    for (int i = 0; i < 3; ++i) {
        System_Desc desc;
        desc.Position = vector(float(i) * 2000.f, 0.f, 0.f);
        makeSystem(galaxy, desc);
    }
    search.setCallback("alongX");
    search.findBestSystem();
}
bool foundTheFarSystem() {
    if (!search.searchFinished)
        return false;
    const Object@ best = search.getBestSystem();
    return best !is null && best.getPosition().x == 4000.f;
}
)";

// Waits (with a deadline) for the map's search to have finished in the running session, then ends the session.
void watch(std::atomic<bool>& found)
{
    initThreadData();
    if (qvtest::waitUntil([] { return appState.galaxyLive.load(std::memory_order_acquire); })) {
        AngelScript::asIScriptFunction* check = getFunctionIdByDecl(scriptState.serverEngine, "map", "bool foundTheFarSystem()");
        found = check && qvtest::waitUntil([check] {
            HookCall call(check);
            return call.execute() && call->GetReturnByte() != 0;
        });
    }
    freeThreadData();
    appState.sessionActive = false;
}

TEST(SearchSession, TheSessionSearchesForItsScriptsAndStopsTheSearchAtItsEnd)
{
    qvtest::TinyMapMod mod("searchmaps");
    qvtest::writeFileBytes(mod.folder / "Maps/searching.as", searchMap);
    qvtest::NullDeviceSession session;
    ASSERT_TRUE(session.ready());

    std::atomic<bool> found{false};
    qvtest::TestThread watcher([&found] { watch(found); });
    runGameSession("searching");
    watcher.join();

    EXPECT_TRUE(found) << "a search the map started never finished in the running game";
    EXPECT_EQ(registeredObjectCount(), 0u) << "the search's result outlived the session";
}

} // namespace
