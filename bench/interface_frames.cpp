// Steady play with the game's own interface modules on the null device: a small generated galaxy (20 systems, one
// computer empire) runs through the real game session while nobody touches the interface. Per drawn frame it reports
// the GUI worker's time (the main loop's GUI update section) and what interface scripts allocate: the script
// engine's own allocations and every operator new, counted while a client-engine script runs on the calling thread,
// in all and by the module of the running function.
#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "bench/bench_process.h"
#include "foundation/profiler.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"

using namespace AngelScript;

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> scriptAllocations{0};
thread_local bool inCount = false;
// The allocations by the module of the running script function (rare in steady play: a lock is fine).
std::mutex modulesLock;
std::map<std::string, long long> byModule;

// Whether the calling thread runs a client (interface) script now.
bool inInterfaceScript()
{
    if (!counting.load(std::memory_order_relaxed) || inCount)
        return false;
    inCount = true; // the engine's thread-local look-up may allocate itself
    const asIScriptContext* context = asGetActiveContext();
    const bool client = context && clientEngine && context->GetEngine() == clientEngine;
    if (client) {
        const asIScriptFunction* function = const_cast<asIScriptContext*>(context)->GetFunction(0);
        const char* module = function ? function->GetModuleName() : nullptr;
        std::lock_guard<std::mutex> guard(modulesLock);
        ++byModule[module ? module : "(engine)"];
    }
    inCount = false;
    return client;
}

void* countedAlloc(size_t size)
{
    if (inInterfaceScript())
        scriptAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

}

// The replaced global allocation pair: malloc and free underneath, as the program's own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size)
{
    if (inInterfaceScript())
        scriptAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

void BM_InterfaceSteadyPlay(benchmark::State& state)
{
    if (setUpBenchProcess({1024, 768})) {
        mainProfiler = std::make_unique<hires_profiler>();
        configSettings.fMaxFPS = 1000;
        configSettings.uiThreadCount = 1;
        configSettings.bDisplayBackground = false;
    }
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "qv_bench_interface";
    gamesFolder = (home / "Documents/My Games").string();
    setUserFolders();
    setGameSetting(L"SYSTEM_COUNT", 20);
    setGameSetting(L"AI_COUNT", 1);
    setGameSetting(L"SEED", 1234);

    double guiSeconds = 0, frames = 0;
    std::thread watcher([&] {
        while (!gameStarted.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::seconds(3)); // windows laid out, first texts set
        asSetGlobalMemoryFunctions(countedAlloc, std::free);
        // The session settles the profiler's figures once a second; they are read, never reset, from here.
        for (auto _ : state) {
            counting = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            counting = false;
            double average = 0, minimum = 0, maximum = 0;
            mainProfiler->frameStats(average, minimum, maximum);
            double gui = 0;
            mainProfiler->sectionStats(mainLoopSections.guiUpdate, gui, minimum, maximum);
            const double drawn = average > 0 ? 2.0 / average : 0;
            guiSeconds += gui * drawn;
            frames += drawn;
            state.SetIterationTime(average);
        }
        sessionActive = false;
    });
    runGameSession("spiral");
    watcher.join();
    state.counters["frames"] = frames;
    state.counters["gui_us_per_frame"] = frames ? guiSeconds / frames * 1e6 : 0;
    state.counters["script_allocs_per_frame"] = frames ? double(scriptAllocations.load()) / frames : 0;
    for (const auto& [module, count] : byModule)
        state.counters["allocs_per_frame " + module] = frames ? double(count) / frames : 0;
}
BENCHMARK(BM_InterfaceSteadyPlay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
