// The main thread's time per drawn frame of a game session under the null driver, split by the main loop's
// profiler sections: an empty galaxy, and spiral maps of 150 and 1,000 systems (the game setting SYSTEM_COUNT, which
// the map script reads) ticked by four processing threads. Each iteration runs the real frame loop, uncapped, for
// half a second; the counters are microseconds per drawn frame, and `systems` the systems the map made.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <chrono>
#include <map>
#include <thread>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/frame_loop.h"
#include "app/frame_workers.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "bench/bench_frames.h"
#include "bench/bench_process.h"
#include "foundation/profiler.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_script_runner.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

void setUpProcess()
{
    if (!setUpBenchProcess({1024, 768}))
        return;
    appState.mainProfiler = std::make_unique<hires_profiler>();
    registerMainLoopSections(*appState.mainProfiler);
    configSettings.fMaxFPS = 1000;
}

void makeGalaxy(int systems)
{
    setUpScriptEngines(false);
    initThreadData();
    if (systems == 0) {
        universeState.currentGalaxy = createGalaxy();
        universeState.currentGalaxy->addRef();
    } else {
        setGameSetting(L"SYSTEM_COUNT", float(systems));
        runMapScript("Maps/spiral.as");
    }
    universeState.currentGalaxy->finishSetup(systems > 0);
    startSystemProcessing(*universeState.currentGalaxy, 4);
}

void tearDownGalaxy()
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    universeState.currentGalaxy = nullptr;
    galaxy->kill(true);
    releaseObject(galaxy);
    universeState.galaxyTearingDown = false;
    freeThreadData();
    releaseScriptEngines();
    initThreadData();
    clearObjectRegistry();
}

void BM_SessionFrame(benchmark::State& state)
{
    setUpProcess();
    makeGalaxy(int(state.range(0)));
    auto frameLoop = std::make_unique<BenchFrameLoop>();
    state.counters["systems"] = universeState.currentGalaxy->getSystemCount();
    std::map<std::string, double> sections;
    double frames = 0, frameTotal = 0;
    for (auto _ : state) {
        appState.mainProfiler->report(nullptr);
        const unsigned drawn = frameLoop->runFor(std::chrono::milliseconds(500));
        appState.mainProfiler->report([&](const std::string& name, int, double average, double, double) {
            sections[name] += average * drawn;
        });
        double average = 0, minimum = 0, maximum = 0;
        appState.mainProfiler->frameStats(average, minimum, maximum);
        frameTotal += average * drawn;
        frames += drawn;
        state.SetIterationTime(average * drawn);
    }
    frameLoop.reset();
    tearDownGalaxy();
    state.counters["frames"] = frames;
    state.counters["frame_us"] = frames ? frameTotal / frames * 1e6 : 0;
    for (const auto& [name, total] : sections)
        state.counters[name + " us"] = frames ? total / frames * 1e6 : 0;
}
BENCHMARK(BM_SessionFrame)->Arg(0)->Arg(150)->Arg(1000)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
