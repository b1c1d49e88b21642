// Making a new game with the default map under the null driver: the empires of the settings, the spiral galaxy of
// SYSTEM_COUNT systems with its planets, comets and asteroids, the homeworlds and the gas. Each iteration is one
// whole set-up; the galaxy's teardown is not timed. Counters: the galaxy's objects and the process's peak resident
// memory (MiB). The sizes run smallest first, so each peak is that size's own; run one size alone
// (--benchmark_filter=NewGalaxy/5000) for a figure without the others.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>
#include <sys/resource.h>


#include "app/ISessionEmpires.h"
#include "app/game_settings.h"
#include "app/new_game.h"
#include "bench/bench_process.h"
#include "foundation/localisation.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/galaxy_teardown.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/universe_state.h"

namespace {

void setUpProcess()
{
    if (!setUpBenchProcess({1024, 768}))
        return;
    loadPlanetTypes("Game Data/PlanetTypes.xml");
    loadLocaleTables("english");
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void tearDownGame()
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    universeState.currentGalaxy = nullptr;
    galaxy->kill(true);
    releaseObject(galaxy);
    clearGalaxyGasSprites();
    universeState.galaxyTearingDown = false;
    sessionEmpires->clearData();
    freeThreadData();
    releaseScriptEngines();
    initThreadData();
    clearObjectRegistry();
}

void BM_NewGalaxy(benchmark::State& state)
{
    setUpProcess();
    setGameSetting(L"SYSTEM_COUNT", float(state.range(0)));
    setGameSetting(L"SEED", 1234); // the same galaxy every run, so runs compare
    double objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setUpScriptEngines(false);
        initThreadData();
        state.ResumeTiming();
        setupNewGame("Maps/spiral.as");
        state.PauseTiming();
        objects = double(registeredObjectCount());
        if (universeState.currentGalaxy->getSystemCount() != unsigned(state.range(0)))
            state.SkipWithError("the map did not make the galaxy of the settings");
        tearDownGame();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["peak_MiB"] = peakMiB();
}

BENCHMARK(BM_NewGalaxy)->Arg(150)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}

BENCHMARK_MAIN();
