// Saving and loading a default game of 150 systems under the null driver, on one core (processing is not started):
// the whole save driver (every section, the commit) and the whole load driver (every section, the fix-ups, the
// galaxy's finish). Counters: the file's size (KiB) and the objects in the game. Ships cannot be saved until
// their designs can be (a ship's record names its design's place in its owner's design table), so the ships of
// the figure are left out; the map's own objects are all there.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <angelscript.h>

#include <filesystem>

#include "app/ISessionEmpires.h"
#include "app/game_settings.h"
#include "app/load_game.h"
#include "app/new_game.h"
#include "app/save_game.h"
#include "bench/bench_process.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effects_file.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/galaxy_teardown.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"

namespace {

constexpr int systemCount = 150;

void dropGame()
{
    if (objGalaxy* galaxy = currentGalaxy) {
        currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
    }
    clearGalaxyGasSprites();
    galaxyTearingDown = false;
    clearEmpires();
    clearObjectRegistry();
    resetHighestUIDSeen();
}

// A default game once per process, saved as "bench".
bool makeGame()
{
    if (!setUpBenchProcess({1024, 768}))
        return false;
    userFolders.saves = (std::filesystem::temp_directory_path() / "qv_bench_saves/").string();
    loadPlanetTypes("Game Data/PlanetTypes.xml");
    loadLocaleTables("english");
    setUpScriptEngines(false);
    initThreadData();
    loadEffectsFile("Game Data/Effects/effects.txt");
    setGameSetting(L"SYSTEM_COUNT", float(systemCount));
    setupNewGame("Maps/spiral.as");
    serverEngine->DiscardModule("map"); // a loaded game has no map script
    writeSaveGame("bench", 0);
    return currentGalaxy && currentGalaxy->getSystemCount() == unsigned(systemCount);
}

bool setUpGame()
{
    static const bool made = makeGame();
    return made;
}

void BM_SaveGame(benchmark::State& state)
{
    if (!setUpGame()) {
        state.SkipWithError("no default game");
        return;
    }
    for (auto _ : state)
        writeSaveGame("bench", 0);
    state.counters["file_KiB"] = double(std::filesystem::file_size(userFolders.saves + "bench.qvs")) / 1024.0;
    state.counters["objects"] = double(registeredObjectCount());
}

void BM_LoadGame(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        dropGame();
        state.ResumeTiming();
        if (!loadSavedGame("bench"))
            state.SkipWithError("the save did not load");
    }
    state.counters["objects"] = double(registeredObjectCount());
}

} // namespace

BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
