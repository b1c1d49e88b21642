// Map scripts building galaxies through the script interface, and a whole game session in this process on the
// null device, with its processing threads ticking the map's systems.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "tests/support/file_bytes.h"
#include "tests/entry/registered_libraries.h"
#include "tests/support/temp_home.h"
#include "tests/entry/test_mod.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_script_runner.h"
#include "universe/object_registry.h"
#include "universe/star.h"

namespace fs = std::filesystem;

namespace {

std::mutex logLock;
std::string logText;
void captureLog(const char* text)
{
    std::lock_guard<std::mutex> hold(logLock);
    logText += text;
}

class MapScript : public testing::Test {
protected:
    static void SetUpTestSuite() { addLogSink(captureLog); }
    static void TearDownTestSuite() { removeConsoleLogSink(captureLog); }

    void SetUp() override
    {
        qvtest::registerLibrariesOnce();
        setUpScriptEngines(false);
        logText.clear();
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
    }
    std::string map(const char* name, const std::string& text)
    {
        const fs::path path = home.path() / name;
        qvtest::writeFileBytes(path, text);
        return path.string();
    }
    qvtest::TempHome home;
};

TEST_F(MapScript, TheTinyMapMakesItsSystemsAndStars)
{
    const std::string path = (fs::path(QV_TEST_MAPS_DIR) / "tiny").string(); // without ".as"
    ASSERT_TRUE(runMapScript(path)) << logText;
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
    EXPECT_EQ(logText.find("Map Error"), std::string::npos) << logText;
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
    EXPECT_NE(logText.find("Map Error: Error executing map script\n"), std::string::npos) << logText;
    ASSERT_NE(currentGalaxy, nullptr);
    EXPECT_EQ(currentGalaxy->getSystemCount(), 1u);
}

// A whole session on the null device: the tiny map from a mod, loaded on a thread, its systems ticked by two
// processing threads while frames are drawn; leaving it returns to the menu and leaves no object behind.
TEST(WholeSession, ProcessingThreadsTickTheMapWhileFramesRun)
{
    qvtest::TinyMapMod mod("testmaps");

    qvtest::registerLibrariesOnce();
    engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(engineDevice, nullptr);
    configSettings.uiThreadCount = 2;
    configSettings.bDisplayBackground = false;

    std::atomic<unsigned long> passes{0};
    std::thread watcher([&passes] {
        while (!galaxyLive.load(std::memory_order_acquire))
            std::this_thread::yield();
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
    engineDevice->drop();
    engineDevice = nullptr;
}

}
