// Saving and loading a default game of 150 systems with 10,000 ships under the null driver, on one core (processing
// is not started): the whole save driver (every section, the commit) and the whole load driver (every section, the
// fix-ups, the galaxy's finish). The game has the whole content a session loads (the empires' minds, their starter
// designs); the ships, of every empire's designs in turn, are spread over the systems. Counters: the file's size
// (KiB) and the objects in the game.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <angelscript.h>

#include <filesystem>

#include "app/data_discovery.h"
#include "app/game_settings.h"
#include "app/load_game.h"
#include "app/new_game.h"
#include "app/save_game.h"
#include "app/session_content.h"
#include "bench/bench_process.h"
#include "bench/designed_ships.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effects_file.h"
#include "design/empire_designs.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/localisation.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

constexpr int systemCount = 150;
constexpr int shipCount = 10000;

void dropGame()
{
    if (objGalaxy* galaxy = universeState.currentGalaxy) {
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
    }
    clearGalaxyGasSprites();
    universeState.galaxyTearingDown = false;
    clearEmpires();
    clearObjectRegistry();
    resetHighestUIDSeen();
}

// The session's content, in line: every script module and every data file.
void loadContent()
{
    registerDiscoveryCallbacks(nullptr);
    switchMod(foundationState.activeModName);
    loadSessionContent({});
}

// A default game once per process, saved as "bench".
bool makeGame()
{
    if (!setUpBenchProcess({1024, 768}))
        return false;
    foundationState.userFolders.saves = (std::filesystem::temp_directory_path() / "qv_bench_saves/").string();
    loadLocaleTables("english");
    initThreadData();
    loadContent();
    foundationState.userFolders.saves = (std::filesystem::temp_directory_path() / "qv_bench_saves/").string();
    setGameSetting(L"SYSTEM_COUNT", float(systemCount));
    setGameSetting(L"SEED", 1234); // the same galaxy every run, so runs compare
    setupNewGame("Maps/spiral.as");
    if (!universeState.currentGalaxy || addDesignedShips(shipCount) != shipCount)
        return false;
    scriptState.serverEngine->DiscardModule("map"); // a loaded game has no map script
    writeSaveGame("bench", 0);
    return universeState.currentGalaxy->getSystemCount() == unsigned(systemCount);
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
    state.counters["file_KiB"] = double(std::filesystem::file_size(foundationState.userFolders.saves + "bench.qvs")) / 1024.0;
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
