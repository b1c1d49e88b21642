// In-process map scripts over every library.
#include "tests/entry/map_fixture.h"

#include "app/ISessionEmpires.h"
#include "app/IShellRender.h"
#include "app/game_settings.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_limits.h"
#include "script/script_loader.h"
#include "tests/entry/registered_libraries.h"
#include "tests/support/file_bytes.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/galaxy_teardown.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/universe_state.h"

namespace fs = std::filesystem;

namespace qvtest {

void MapFixture::SetUp()
{
    registerLibrariesOnce();
    setUpScriptEngines(false);
    loadPlanetTypes("Game Data/PlanetTypes.xml");
    loadLocaleTables("english");
    // Map scripts are read only from the data folders: these tests keep theirs in a mod of their own.
    writeFileBytes(home.path() / "Mods/maps/modinfo.txt", "Name: Test maps\n");
    // The scan must find modinfo.txt already written. The maps themselves can follow later, as
    // map() adds them during the test.
    scanModsFolder((home.path() / "Mods/").string());
}

void MapFixture::TearDown()
{
    shellRender->releaseCameraTarget();
    dropGalaxy();
    clearGalaxyGasSprites();
    // This flag is global and, left set, would carry over into the next test.
    universeState.galaxyTearingDown = false;
    sessionEmpires->clearData();
    unloadPlanetTypes();
    freeThreadData(); // this thread's contexts go before their engine, as at a session's end
    releaseScriptEngines();
    // Gives the thread fresh data in place of what was just freed, ready for the next test.
    initThreadData();
    // Counted before the registry is cleared, which would hide a leftover. EXPECT lets the rest of
    // the cleanup go on.
    EXPECT_EQ(registeredObjectCount(), 0u) << "an object outlived its test";
    clearObjectRegistry();
    foundationState.modRegistry.clear();
    gameSettings().clear();
    // Zero lifts the cap again, for tests that lowered it.
    capScriptTimeLimits(std::chrono::milliseconds(0));
}

void MapFixture::dropGalaxy()
{
    // Does nothing without a galaxy, so TearDown may follow a test that already dropped its own.
    // The global is emptied before kill, so code that runs during it finds no current galaxy.
    if (objGalaxy* galaxy = universeState.currentGalaxy) {
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
    }
}

std::string MapFixture::map(const char* name, const std::string& text)
{
    // Writing the same name twice needs clearScriptSourceCache() in between, since sources are
    // cached by path.
    const fs::path path = home.path() / "Mods/maps/Maps" / name;
    writeFileBytes(path, text);
    return path.string();
}

std::string MapFixture::defaultMap() { return "Maps/spiral.as"; }

}
