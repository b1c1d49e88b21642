// Map scripts building galaxies through the script interface, and a whole game session in this process on the
// null device, with its processing threads ticking the map's systems.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <set>
#include <thread>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_limits.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "tests/entry/map_fixture.h"
#include "tests/entry/null_device_session.h"
#include "tests/entry/registered_libraries.h"
#include "tests/entry/test_mod.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_script_runner.h"
#include "universe/object_registry.h"
#include "universe/star.h"
#include "universe/universe_state.h"

namespace fs = std::filesystem;

namespace {

using MapScript = qvtest::MapFixture;

TEST_F(MapScript, TheTinyMapMakesItsSystemsAndStars)
{
    const std::string path = map("tiny.as", qvtest::readFileBytes(fs::path(QV_TEST_MAPS_DIR) / "tiny.as"));
    ASSERT_TRUE(runMapScript(path.substr(0, path.size() - 3))) << log.text(); // without ".as"
    ASSERT_NE(universeState.currentGalaxy, nullptr);
    ASSERT_EQ(universeState.currentGalaxy->getSystemCount(), 3u);
    solarSystem* middle = universeState.currentGalaxy->getSystem(1);
    EXPECT_NE(middle->name, universeState.currentGalaxy->getSystem(0)->name); // names from the pool, each once
    EXPECT_FLOAT_EQ(middle->position.X, 2000.f);
    ASSERT_EQ(middle->getChildren().size(), 1u);
    auto* star = static_cast<objStar*>(middle->getChildren()[0]);
    EXPECT_EQ(star->getKind(), kindStar);
    EXPECT_FLOAT_EQ(star->radius, 40.f);
    EXPECT_FLOAT_EQ(middle->radius, 120.f); // three times its star
    EXPECT_EQ(star->name, middle->name + L" Star");
    for (unsigned i : {0u, 2u})
        EXPECT_EQ(universeState.currentGalaxy->getSystem(i)->getChildren().size(), 1u) << "an automatic star in system " << i;
}

TEST_F(MapScript, AScriptWithoutMakeMapFailsAndSaysSo)
{
    EXPECT_FALSE(runMapScript(map("empty.as", "void other() {}\n")));
    EXPECT_NE(universeState.currentGalaxy, nullptr); // the empty galaxy stays the current one
    EXPECT_NE(log.text().find("does not contain a 'void makeMap(Galaxy@)' function\n"), std::string::npos)
        << log.text();
}

TEST_F(MapScript, AFailingMapKeepsWhatItMadeAndSaysSo)
{
    const char* text = "void makeMap(Galaxy@ galaxy) {\n"
                       "  System_Desc desc;\n"
                       "  makeSystem(galaxy, desc);\n"
                       "  System@ none;\n"
                       "  Star_Desc star;\n"
                       "  none.makeStar(star);\n"
                       "}\n";
    EXPECT_FALSE(runMapScript(map("broken.as", text)));
    EXPECT_NE(log.text().find("Map Error: Error executing map script\n"), std::string::npos) << log.text();
    ASSERT_NE(universeState.currentGalaxy, nullptr);
    EXPECT_EQ(universeState.currentGalaxy->getSystemCount(), 1u);
}

// More systems than the names file holds: the rest get generated names, and still no two systems share one.
TEST_F(MapScript, FiveThousandSystemsHaveFiveThousandNames)
{
    const char* text = "void makeMap(Galaxy@ g) {\n  for (int i = 0; i < 5000; ++i) {\n    System_Desc d;\n"
                       "    d.AutoStar = false;\n"
                       "    d.Position = vector(float(i % 100) * 500.f, 0, float(i / 100) * 500.f);\n"
                       "    makeSystem(g, d);\n  }\n}\n";
    ASSERT_TRUE(runMapScript(map("crowd.as", text))) << log.text();
    ASSERT_EQ(universeState.currentGalaxy->getSystemCount(), 5000u);
    std::set<std::wstring> names;
    for (unsigned i = 0; i < 5000; ++i)
        names.insert(universeState.currentGalaxy->getSystem(i)->name);
    EXPECT_EQ(names.size(), 5000u);
    EXPECT_EQ(names.count(L"A-1"), 1u) << "the names file ran out, so generated names were given";
}

// A map that never ends, recurses without end or makes objects without end is stopped with the reason: never a hang,
// never the script library's abort. A map from outside the data folders is not run at all.
TEST_F(MapScript, MapsThatWouldNeverEndOrLeadOutsideAreStoppedWithTheReason)
{
    struct Case {
        const char* what;
        std::string script;
        const char* reported;
        int timeLimitMs = 300; // the cases that must run into another limit get the full time
    };
    const Case cases[] = {
        {"an endless loop", "void makeMap(Galaxy@ g) { while (true) {} }\n",
            "Map Error: The map script was stopped: it ran for more than 0.3 seconds\n"},
        {"endless recursion", "int down(int n) { return down(n + 1) + 1; }\nvoid makeMap(Galaxy@ g) { down(0); }\n",
            "Script Exception: Stack overflow", 0},
        {"a million objects", "class Thing { int v; }\nvoid makeMap(Galaxy@ g) {\n"
                              "  array<Thing@> all(1100000);\n"
                              "  for (uint i = 0; i < all.length(); ++i) @all[i] = Thing();\n}\n",
            "Map Error: The map script was stopped: it made more than 500000 objects of type 'Thing'\n", 0},
        {"a million objects in one array", "class Thing { int v; }\nvoid makeMap(Galaxy@ g) { array<Thing> all(1100000); }\n",
            "Script Exception: Too many objects of one type", 0},
        {"copies of a large array", "class Thing { int v; }\nvoid makeMap(Galaxy@ g) {\n  array<Thing> a(400000);\n"
                                    "  array<Thing> b = a;\n  array<Thing> c = a;\n}\n",
            "Script Exception: Too many objects of one type", 0},
        // Arrays are the collector's to track: the bound on what a map leaves the collector stops this first.
        {"a million arrays", "void makeMap(Galaxy@ g) {\n  array<array<int>@> all(1100000);\n"
                             "  for (uint i = 0; i < all.length(); ++i) @all[i] = array<int>();\n}\n",
            "Map Error: The map script was stopped: it gave the garbage collector more than 10000 objects\n", 0},
        {"a global that never gets its value", "int forever() { while (true) {} return 1; }\nint x = forever();\n"
                                               "void makeMap(Galaxy@ g) {}\n",
            "Failed to initialize the global variables of module \"map\": it ran for more than 0.3 seconds\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capScriptTimeLimits(std::chrono::milliseconds(c.timeLimitMs));
        log.clear();
        EXPECT_FALSE(runMapScript(map("hostile.as", c.script)));
        EXPECT_NE(log.text().find(c.reported), std::string::npos) << log.text().substr(0, 2000);
        discardScriptModules();
        clearScriptSourceCache();
        dropGalaxy();
    }

    const fs::path outside = home.path() / "outside.as";
    qvtest::writeFileBytes(outside, "void makeMap(Galaxy@ g) { System_Desc d; makeSystem(g, d); }\n");
    log.clear();
    EXPECT_FALSE(runMapScript(outside.string()));
    EXPECT_NE(log.text().find("Map Error: The map \"" + outside.string() + "\" lies outside the data folders\n"),
        std::string::npos)
        << log.text();
    EXPECT_EQ(universeState.currentGalaxy->getSystemCount(), 0u);
}

// A whole session on the null device: the tiny map from a mod, loaded on a thread, its systems ticked by two
// processing threads while frames are drawn; leaving it returns to the menu and leaves no object behind.
TEST(WholeSession, ProcessingThreadsTickTheMapWhileFramesRun)
{
    qvtest::TinyMapMod mod("testmaps");

    qvtest::NullDeviceSession session(2);
    ASSERT_TRUE(session.ready());

    std::atomic<unsigned long> passes{0};
    qvtest::TestThread watcher([&passes] {
        if (!qvtest::waitUntil([] { return appState.galaxyLive.load(std::memory_order_acquire); })) {
            ADD_FAILURE() << "the session never put up its galaxy";
            appState.sessionActive = false;
            return;
        }
        // The galaxy and its workers stand before galaxyLive is set, and stay until sessionActive is cleared.
        for (int i = 0; i < 500 && passes.load() == 0; ++i) {
            for (auto& worker : universeState.currentGalaxy->getWorkers())
                passes += worker->passCount.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        appState.sessionActive = false;
    });
    const int next = runGameSession("tiny");
    watcher.join();

    EXPECT_GT(passes.load(), 0u);
    EXPECT_EQ(next, screenMainMenu);
    EXPECT_EQ(universeState.currentGalaxy, nullptr);
    EXPECT_FALSE(appState.galaxyLive.load());
    EXPECT_EQ(registeredObjectCount(), 0u);
    EXPECT_EQ(scriptState.serverEngine, nullptr);
}

}
