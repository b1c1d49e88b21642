// The best-system search over a spiral map of 1,000 systems with a script score: one search at a time, timed from
// the script's start to its finished flag (systems scored per second, the pauses after each fifth of the galaxy
// included); and the main thread's time per drawn frame while four processing threads tick the galaxy, without a
// search (0) and with searches started again as each one finishes (1).
#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_settings.h"
#include "bench/bench_frames.h"
#include "bench/bench_process.h"
#include "empire/empire_registry.h"
#include "foundation/thread_data.h"
#include "foundation/profiler.h"
#include "orders/system_search.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_script_runner.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {

constexpr int systemCount = 1000;

// A score of the kind an expansion AI gives: presence, planets and strength of its empire weighed by the values.
const char* const searchScript = R"(
SysSearchSettings settings;
float score(const System@ sys, SysSearchSettings& s, const SysStats& stats) {
    const Empire@ emp = s.getEmpire(0);
    float value = 1 + s[0] * stats.getPlanets(emp) - s[1] * stats.getStrength(emp);
    value += stats.getStat(emp, "visited") * s[2] + stats.getPresence(emp);
    return value > 0 ? value : 0.5f;
}
void start() {
    if (settings.empireCount == 0) {
        settings.addEmpire(getActiveEmpire());
        settings.setCallback("score");
        settings[0] = 2;
        settings[1] = 0.1f;
        settings[2] = 3;
        settings.setSearchPos(vector(100, 0, 100));
    }
    settings.findBestSystem();
}
bool finished() { return settings.searchFinished; }
)";

// The program's libraries, the module above as "bench", one empire and the galaxy the spiral map makes.
struct SearchGame {
    SearchGame()
    {
        setUpProcess();
        setUpScriptEngines(false);
        initThreadData();
        asIScriptModule* module = scriptState.serverEngine->GetModule("bench", asGM_ALWAYS_CREATE);
        module->AddScriptSection("bench", searchScript);
        if (module->Build() < 0)
            std::fprintf(stderr, "bench script failed to build\n");
        createSpecialEmpires();
        setActiveEmpire(addEmpire(1));
        setGameSetting(L"SYSTEM_COUNT", float(systemCount));
        runMapScript("Maps/spiral.as");
        universeState.currentGalaxy->finishSetup(true);
        launchSystemSearch();
    }
    ~SearchGame()
    {
        stopSystemSearch();
        scriptState.serverEngine->DiscardModule("bench"); // its settings go before the galaxy
        objGalaxy* galaxy = universeState.currentGalaxy;
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
        universeState.galaxyTearingDown = false;
        clearEmpires();
        freeThreadData();
        releaseScriptEngines();
        initThreadData();
        clearObjectRegistry();
    }
    SearchGame(const SearchGame&) = delete;
    SearchGame& operator=(const SearchGame&) = delete;

    static void setUpProcess()
    {
        if (!setUpBenchProcess({1024, 768}))
            return;
        appState.mainProfiler = std::make_unique<hires_profiler>();
        registerMainLoopSections(*appState.mainProfiler);
        configSettings.fMaxFPS = 1000;
    }
    // Runs a function of the module on the calling thread; false when it did not finish.
    static bool call(const char* decl, bool* result = nullptr)
    {
        HookCall run(getFunctionIdByDecl(scriptState.serverEngine, "bench", decl));
        if (!run || !run.execute())
            return false;
        if (result)
            *result = run->GetReturnByte() != 0;
        return true;
    }
    static bool searchFinished()
    {
        bool done = false;
        return call("bool finished()", &done) && done;
    }
};

void BM_OneSearch(benchmark::State& state)
{
    SearchGame game;
    for (auto _ : state) {
        game.call("void start()");
        while (!game.searchFinished())
            std::this_thread::yield();
    }
    state.counters["systems"] = universeState.currentGalaxy->getSystemCount();
    state.counters["scored_per_s"] = benchmark::Counter(double(universeState.currentGalaxy->getSystemCount()) *
                                                        double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSearch)->UseRealTime()->Unit(benchmark::kMillisecond);

// Starts a new search whenever the last one has finished, on its own thread (as an AI's tick would, elsewhere).
class SearchDriver {
public:
    explicit SearchDriver(bool on)
    {
        if (on)
            thread = std::thread([this] { drive(); });
    }
    ~SearchDriver()
    {
        driving = false;
        if (thread.joinable())
            thread.join();
    }
    int finished() const { return searches.load(); }

private:
    void drive()
    {
        initThreadData();
        SearchGame::call("void start()");
        while (driving) {
            if (!SearchGame::searchFinished()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            ++searches;
            SearchGame::call("void start()");
        }
        freeThreadData();
    }

    std::atomic<bool> driving{true};
    std::atomic<int> searches{0};
    std::thread thread;
};

void BM_FrameWhileSearching(benchmark::State& state)
{
    SearchGame game;
    startSystemProcessing(*universeState.currentGalaxy, 4);
    BenchFrameLoop frameLoop;
    double frames = 0, frameTotal = 0;
    int searches = 0;
    for (auto _ : state) {
        SearchDriver driver(state.range(0) != 0);
        appState.mainProfiler->report(nullptr); // the frame statistics start again
        const unsigned drawn = frameLoop.runFor(std::chrono::milliseconds(500));
        double average = 0, minimum = 0, maximum = 0;
        appState.mainProfiler->frameStats(average, minimum, maximum);
        frameTotal += average * drawn;
        frames += drawn;
        searches += driver.finished();
        state.SetIterationTime(average * drawn);
    }
    state.counters["frames"] = frames;
    state.counters["frame_us"] = frames ? frameTotal / frames * 1e6 : 0;
    state.counters["searches"] = searches;
}
BENCHMARK(BM_FrameWhileSearching)->Arg(0)->Arg(1)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
