// A hosting frame's wait for the galaxy step: 50,000 ships crossing deep space (and 1,000 empty systems), four
// processing threads, the real per-frame workers, 60 drawn frames a second for three seconds. Each frame does what a
// hosting frame does with the galaxy worker; the time it spends there is the wait.
//
// BM_HostingFrameWait: counters wait_us (mean per frame), wait_max_ms (the longest), galaxy_steps_per_frame (galaxy
//   steps that ran per drawn frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "app/frame_workers.h"
#include "app/session_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/universe_library.h"
#include "universe/universe_state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int gridSide = 32;
constexpr int systemCount = 1000;
constexpr float systemSpacing = 3000.f;
constexpr int deepSpaceShips = 50000;

void launchShips(objGalaxy& galaxy)
{
    const float extent = gridSide * systemSpacing;
    for (int i = 0; i < deepSpaceShips; ++i) {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(randomf(2.f, 20.f));
        MobileMover& m = *mover;
        auto* ship = new generic_object(std::move(mover), nullptr, nullptr, 0);
        ship->radius = 5.f;
        ship->setParent(&galaxy);
        ship->position.set(randomf(0.f, extent), 0, randomf(0.f, extent));
        m.setDestination({randomf(0.f, extent), 0, randomf(0.f, extent)});
    }
}

// Systems far off the ships' plane square: the ships stay in deep space the whole run.
objGalaxy* buildGalaxy()
{
    setGameTime(0);
    auto* galaxy = new objGalaxy();
    for (int s = 0; s < systemCount; ++s) {
        auto* system = new solarSystem();
        system->radius = 250.f;
        system->position.set(float(s % gridSide) * systemSpacing, 0, -200000.f - float(s / gridSide) * systemSpacing);
        system->setParent(galaxy);
    }
    launchShips(*galaxy);
    galaxy->finishSetup(false);
    return galaxy;
}

// The hosting frame's part with the galaxy worker; returns the seconds it took.
double hostingHandOver(FrameWorkers& workers)
{
    const auto start = Clock::now();
    workers.releaseBackgroundHosting(false);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_HostingFrameWait(benchmark::State& state)
{
    registerUniverseLibrary();
    initThreadData();
    registerThreadRandom();
    universeState.currentGalaxy = buildGalaxy();
    universeState.currentGalaxy->addRef(); // the session's reference
    startSystemProcessing(*universeState.currentGalaxy, 4);
    double waited = 0, longest = 0;
    int frames = 0;
    for (auto _ : state) {
        FrameWorkers workers;
        workers.create(false);
        const auto start = Clock::now();
        auto nextFrame = start;
        for (auto now = start; now - start < std::chrono::seconds(3); now = Clock::now()) {
            setGameTime(currentGameTime() + 0.001);
            if (now >= nextFrame) {
                const double wait = hostingHandOver(workers);
                waited += wait;
                longest = std::max(longest, wait);
                ++frames;
                nextFrame += std::chrono::microseconds(16667);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        workers.stop();
    }
    const unsigned long rounds = universeState.currentGalaxy->deepSpace().nextRound;
    universeState.currentGalaxy->kill(true);
    releaseObject(universeState.currentGalaxy);
    universeState.currentGalaxy = nullptr;
    universeState.galaxyTearingDown.store(false);
    clearObjectRegistry();
    state.counters["wait_us"] = frames ? waited / frames * 1e6 : 0;
    state.counters["wait_max_ms"] = longest * 1e3;
    state.counters["galaxy_steps_per_frame"] = frames ? double(rounds) / frames : 0;
}
BENCHMARK(BM_HostingFrameWait)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
