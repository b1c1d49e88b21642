// Map scripts building galaxies through the script interface, and a whole game session in this process on the
// null device, with its processing threads ticking the map's systems.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <atomic>
#include <thread>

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
#include "tests/entry/null_device_session.h"
#include "tests/entry/registered_libraries.h"
#include "tests/entry/test_mod.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_script_runner.h"
#include "universe/object_registry.h"
#include "universe/star.h"

namespace fs = std::filesystem;

namespace {

class MapScript : public testing::Test {
protected:
    void SetUp() override
    {
        qvtest::registerLibrariesOnce();
        setUpScriptEngines(false);
        // Map scripts are read only from the data folders: these tests keep theirs in a mod of their own.
        qvtest::writeFileBytes(home.path() / "Mods/maps/modinfo.txt", "Name: Test maps\n");
        scanModsFolder((home.path() / "Mods/").string());
    }
    void TearDown() override
    {
        if (objGalaxy* galaxy = currentGalaxy) {
            currentGalaxy = nullptr;
            galaxy->kill(true);
            releaseObject(galaxy);
        }
        galaxyTearingDown = false;
        freeThreadData(); // this thread's contexts go before their engine, as at a session's end
        releaseScriptEngines();
        initThreadData();
        clearObjectRegistry();
        modRegistry.clear();
        capScriptTimeLimits(std::chrono::milliseconds(0));
    }
    std::string map(const char* name, const std::string& text)
    {
        const fs::path path = home.path() / "Mods/maps/Maps" / name;
        qvtest::writeFileBytes(path, text);
        return path.string();
    }
    qvtest::TempHome home;
    qvtest::LogCapture log;
};

TEST_F(MapScript, TheTinyMapMakesItsSystemsAndStars)
{
    const std::string path = map("tiny.as", qvtest::readFileBytes(fs::path(QV_TEST_MAPS_DIR) / "tiny.as"));
    ASSERT_TRUE(runMapScript(path.substr(0, path.size() - 3))) << log.text(); // without ".as"
    ASSERT_NE(currentGalaxy, nullptr);
    ASSERT_EQ(currentGalaxy->getSystemCount(), 3u);
    solarSystem* middle = currentGalaxy->getSystem(1);
    EXPECT_EQ(middle->name, L"A-2");
    EXPECT_FLOAT_EQ(middle->position.X, 2000.f);
    ASSERT_EQ(middle->getChildren().size(), 1u);
    auto* star = static_cast<objStar*>(middle->getChildren()[0]);
    EXPECT_EQ(star->getKind(), kindStar);
    EXPECT_FLOAT_EQ(star->radius, 40.f);
    EXPECT_FLOAT_EQ(middle->radius, 120.f); // three times its star
    EXPECT_EQ(star->name, L"A-2 Star");
    for (unsigned i : {0u, 2u})
        EXPECT_EQ(currentGalaxy->getSystem(i)->getChildren().size(), 1u) << "an automatic star in system " << i;
}

TEST_F(MapScript, AScriptWithoutMakeMapFailsQuietly)
{
    EXPECT_FALSE(runMapScript(map("empty.as", "void other() {}\n")));
    EXPECT_NE(currentGalaxy, nullptr); // the empty galaxy stays the current one
    EXPECT_EQ(log.text().find("Map Error"), std::string::npos) << log.text();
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
    ASSERT_NE(currentGalaxy, nullptr);
    EXPECT_EQ(currentGalaxy->getSystemCount(), 1u);
}

// Once the galaxy is set up, the map makes its environment around the box of every system's sphere.
TEST_F(MapScript, TheEnvironmentIsMadeAroundEverySystem)
{
    const char* text = "vector low, high;\nint calls = 0;\n"
                       "void makeMap(Galaxy@ g) {\n"
                       "  System_Desc a; a.Position = vector(-3000.f, 0.f, 500.f); makeSystem(g, a);\n"
                       "  System_Desc b; b.Position = vector(4000.f, 0.f, -200.f); makeSystem(g, b);\n"
                       "}\n"
                       "void createEnvironment(vector lo, vector hi) { low = lo; high = hi; ++calls; }\n";
    ASSERT_TRUE(runMapScript(map("environment.as", text))) << log.text();
    currentGalaxy->finishSetup(false);

    AngelScript::asIScriptModule* module = serverEngine->GetModule("map", AngelScript::asGM_ONLY_IF_EXISTS);
    ASSERT_NE(module, nullptr);
    auto global = [module](const char* name) {
        return module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName(name));
    };
    ASSERT_EQ(*static_cast<int*>(global("calls")), 1);
    const float ra = currentGalaxy->getSystem(0)->radius, rb = currentGalaxy->getSystem(1)->radius;
    const auto& low = *static_cast<irr::core::vector3df*>(global("low"));
    const auto& high = *static_cast<irr::core::vector3df*>(global("high"));
    EXPECT_FLOAT_EQ(low.X, -3000.f - ra);
    EXPECT_FLOAT_EQ(low.Y, std::min(-1.f, -std::max(ra, rb)));
    EXPECT_FLOAT_EQ(low.Z, -200.f - rb);
    EXPECT_FLOAT_EQ(high.X, 4000.f + rb);
    EXPECT_FLOAT_EQ(high.Z, 500.f + ra);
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
        {"a million arrays", "void makeMap(Galaxy@ g) {\n  array<array<int>@> all(1100000);\n"
                             "  for (uint i = 0; i < all.length(); ++i) @all[i] = array<int>();\n}\n",
            "Too many arrays of one type", 0},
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
    }

    const fs::path outside = home.path() / "outside.as";
    qvtest::writeFileBytes(outside, "void makeMap(Galaxy@ g) { System_Desc d; makeSystem(g, d); }\n");
    log.clear();
    EXPECT_FALSE(runMapScript(outside.string()));
    EXPECT_NE(log.text().find("Map Error: The map \"" + outside.string() + "\" lies outside the data folders\n"),
        std::string::npos)
        << log.text();
    EXPECT_EQ(currentGalaxy->getSystemCount(), 0u);
}

// A whole session on the null device: the tiny map from a mod, loaded on a thread, its systems ticked by two
// processing threads while frames are drawn; leaving it returns to the menu and leaves no object behind.
TEST(WholeSession, ProcessingThreadsTickTheMapWhileFramesRun)
{
    qvtest::TinyMapMod mod("testmaps");

    qvtest::NullDeviceSession session(2);
    ASSERT_TRUE(session.ready());

    std::atomic<unsigned long> passes{0};
    std::thread watcher([&passes] {
        if (!qvtest::waitUntil([] { return galaxyLive.load(std::memory_order_acquire); })) {
            ADD_FAILURE() << "the session never put up its galaxy";
            sessionActive = false;
            return;
        }
        // The galaxy and its workers stand before galaxyLive is set, and stay until sessionActive is cleared.
        for (int i = 0; i < 500 && passes.load() == 0; ++i) {
            for (auto& worker : currentGalaxy->getWorkers())
                passes += worker->passCount.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sessionActive = false;
    });
    const int next = runGameSession("tiny");
    watcher.join();

    EXPECT_GT(passes.load(), 0u);
    EXPECT_EQ(next, screenMainMenu);
    EXPECT_EQ(currentGalaxy, nullptr);
    EXPECT_FALSE(galaxyLive.load());
    EXPECT_EQ(registeredObjectCount(), 0u);
    EXPECT_EQ(serverEngine, nullptr);
}

}
