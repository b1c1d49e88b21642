// Steady play with the game's own interface modules on the null device: a small generated galaxy (20 systems, one
// computer empire) runs through the real game session while nobody touches the interface. Per drawn frame it reports
// the GUI worker's time (the main loop's GUI update section) and what interface scripts allocate: the script
// engine's own allocations and every operator new, counted while a client-engine script runs on the calling thread,
// in all and by the module of the running function.
//
// Three cases: the interface as a game starts (only the always-shown windows); every window open at once (planet
// window on the homeworld, message log, designer, research, diplomacy, fleets, escape menu, over the system window);
// and every window opened once and closed again. A small module of a bench mod opens them, a few seconds into the
// game, through the functions the keys and buttons call, and says so in the log; counting starts after that. Its
// own module is left out of the figures (it does nothing once it is done).
//
// QV_BENCH_BY_LINE=1 reports the allocations by module, function and line instead of by module.
#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_session.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "app/test_frames.h"
#include "bench/bench_process.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/profiler.h"
#include "foundation/user_folders.h"
#include "render/render_state.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script_client/script_drawing.h"

using namespace AngelScript;

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> scriptAllocations{0};
thread_local bool inCount = false;
// The allocations by the module of the running script function (rare in steady play: a lock is fine).
std::mutex modulesLock;
std::map<std::string, long long> byModule;

const char* const benchModule = "zz_bench";
const bool byLine = std::getenv("QV_BENCH_BY_LINE") != nullptr;

// Whether the calling thread runs a client (interface) script now, other than the bench's own module.
bool inInterfaceScript()
{
    if (!counting.load(std::memory_order_relaxed) || inCount)
        return false;
    inCount = true; // the engine's thread-local look-up may allocate itself
    const asIScriptContext* context = asGetActiveContext();
    bool client = context && scriptState.clientEngine && context->GetEngine() == scriptState.clientEngine;
    if (client) {
        const asIScriptFunction* function = const_cast<asIScriptContext*>(context)->GetFunction(0);
        const char* module = function ? function->GetModuleName() : nullptr;
        if (module && std::strcmp(module, benchModule) == 0) {
            client = false;
        } else {
            std::string key = module ? module : "(engine)";
            if (byLine && function) {
                const int line = const_cast<asIScriptContext*>(context)->GetLineNumber(0);
                key += std::string(" ") + function->GetName() + ":" + std::to_string(line);
            }
            std::lock_guard<std::mutex> guard(modulesLock);
            ++byModule[key];
        }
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

enum class Windows { startOnly, allOpen, openedOnce };

// The bench mod's module: two seconds into the game it opens every window, a second later (each drawn many times,
// each refreshed once) it closes them again when asked to, and prints the line the bench waits for. The message log
// has no close function (its window's own close button hides it): it stays open in both cases.
const char* const openerScript = R"(
import void openPlanetWindow(Object@ planet) from "planet_window";
import void closeWindow() from "planet_window";
import void openMessageLog() from "message_log";
import void openDesigner() from "designer";
import void closeDesigner() from "designer";
import void openResearch() from "research";
import void closeResearch() from "research";
import void openDiplomacy() from "diplomacy";
import void closeDiplomacy() from "diplomacy";
import void openFleets() from "fleets";
import void closeFleets() from "fleets";
import void openEscapeMenu() from "gui";
import void closeEscapeMenu() from "gui";

const bool closeAgain = CLOSE_AGAIN;
float waited = 0;
int step = 0;

Object@ homeworld() {
	const Empire@ player = getActiveEmpire();
	if (player is null)
		return null;
	SysObjList list;
	Object@ found;
	for (uint s = 0; s < getSystemCount() && found is null; ++s) {
		list.prepare(getSystem(s));
		for (uint i = 0; i < list.childCount && found is null; ++i) {
			Object@ obj = list.getChild(i);
			if (obj !is null && obj.toPlanet() !is null && obj.getOwner() is player)
				@found = obj;
		}
	}
	list.prepare(null);
	return found;
}

void tick(float seconds) {
	if (step == 2)
		return;
	waited += seconds;
	if (step == 0) {
		if (waited < 2)
			return;
		Object@ home = homeworld();
		if (home is null)
			return;
		openPlanetWindow(home);
		openMessageLog();
		openDesigner();
		openResearch();
		openDiplomacy();
		openFleets();
		openEscapeMenu();
		step = 1;
		waited = 0;
	} else if (waited >= 1) {
		if (closeAgain) {
			closeEscapeMenu();
			closeFleets();
			closeDiplomacy();
			closeResearch();
			closeDesigner();
			closeWindow();
		}
		step = 2;
		print("Interface bench: windows ready");
	}
}
)";

std::atomic<bool> windowsReady{false};

void watchLog(const char* text)
{
    if (std::strstr(text, "Interface bench: windows ready"))
        windowsReady = true;
}

// Writes the bench mod into the per-user root and makes it the next session's mod.
void installOpener(bool closeAgain)
{
    const std::filesystem::path mod = std::filesystem::path(perUserRoot()) / "Mods/interface_bench";
    std::filesystem::remove_all(mod);
    std::filesystem::create_directories(mod / "Game Data/gui");
    std::ofstream(mod / "modinfo.txt") << "Name: interface_bench\n";
    std::string script = openerScript;
    const std::string marker = "CLOSE_AGAIN";
    script.replace(script.find(marker), marker.size(), closeAgain ? "true" : "false");
    std::ofstream(mod / "Game Data/gui" / (std::string(benchModule) + ".as")) << script;
    foundationState.activeModName = "interface_bench";
}

const std::filesystem::path benchHome = std::filesystem::temp_directory_path() / "qv_bench_interface";

void BM_InterfaceSteadyPlay(benchmark::State& state, Windows windows)
{
    if (setUpBenchProcess({1024, 768})) {
        appState.mainProfiler = std::make_unique<hires_profiler>();
        configSettings.fMaxFPS = 1000;
        configSettings.uiThreadCount = 1;
        configSettings.bDisplayBackground = false;
        initDeviceGlobals(appState.engineDevice); // the interface modules make their windows in the device's GUI
        addLogSink(watchLog);
        asSetGlobalMemoryFunctions(countedAlloc, std::free);
    }
    foundationState.gamesFolder = (benchHome / "Documents/My Games").string();
    setUserFolders();
    setGameSetting(L"SYSTEM_COUNT", 20);
    setGameSetting(L"AI_COUNT", 1);
    setGameSetting(L"SEED", 1234);
    foundationState.activeModName = "/";
    if (windows != Windows::startOnly)
        installOpener(windows == Windows::openedOnce);
    windowsReady = false;
    scriptAllocations = 0;
    byModule.clear();

    double guiSeconds = 0, frames = 0, drawCalls = 0;
    bool ready = true;
    std::thread watcher([&] {
        while (!appState.gameStarted.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::seconds(3)); // windows laid out, first texts set
        if (windows != Windows::startOnly) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!windowsReady.load() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready = windowsReady.load();
            std::this_thread::sleep_for(std::chrono::seconds(1)); // one more refresh of each open window
        }
        // The session settles the profiler's figures once a second; they are read, never reset, from here. The
        // frames are counted as drawn (the frame rate limit leaves idle time between them).
        for (auto _ : state) {
            if (!ready) {
                state.SkipWithError("the bench module did not open the windows");
                break;
            }
            const unsigned firstFrame = drawnFrameCount();
            const std::uint64_t firstDraw = scriptDrawCallCount();
            counting = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            counting = false;
            const double drawn = drawnFrameCount() - firstFrame;
            drawCalls += double(scriptDrawCallCount() - firstDraw);
            double average = 0, minimum = 0, maximum = 0;
            appState.mainProfiler->frameStats(average, minimum, maximum);
            double gui = 0;
            appState.mainProfiler->sectionStats(foundationState.mainLoopSections.guiUpdate, gui, minimum, maximum);
            guiSeconds += gui * drawn;
            frames += drawn;
            state.SetIterationTime(average);
        }
        appState.sessionActive = false;
    });
    runGameSession("spiral");
    watcher.join();
    foundationState.activeModName = "/";
    state.counters["frames"] = frames;
    state.counters["gui_us_per_frame"] = frames ? guiSeconds / frames * 1e6 : 0;
    state.counters["script_draw_calls_per_frame"] = frames ? drawCalls / frames : 0;
    state.counters["script_allocs_per_frame"] = frames ? double(scriptAllocations.load()) / frames : 0;
    for (const auto& [module, count] : byModule)
        state.counters["allocs_per_frame " + module] = frames ? double(count) / frames : 0;
}
BENCHMARK_CAPTURE(BM_InterfaceSteadyPlay, start_windows, Windows::startOnly)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InterfaceSteadyPlay, every_window_open, Windows::allOpen)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InterfaceSteadyPlay, every_window_opened_once, Windows::openedOnce)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(benchHome, ignored); // the games' folders and the bench mod
    return 0;
}
