// The overlap repair of a new galaxy (finishing set-up with separation) over systems that a map put on top of each
// other: all at one point, all within a small disc, and a normal spread with a few overlaps.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/session_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/universe_state.h"

namespace {

enum class Layout { onePoint, smallDisc, spread, line };

irr::core::vector3df placeSystem(Layout layout, int index, int count)
{
    switch (layout) {
    case Layout::onePoint: return {0.f, 0.f, 0.f};
    case Layout::smallDisc: return {randomf(-20.f, 20.f), 0.f, randomf(-20.f, 20.f)};
    case Layout::line: return {float(index) * 200.f, 0.f, 0.f};
    case Layout::spread: break;
    }
    const float side = std::sqrt(float(count)) * 600.f;
        return {randomf(-side, side), randomf(-300.f, 300.f), randomf(-side, side)};
}

objGalaxy* buildGalaxy(Layout layout, int count)
{
    auto* galaxy = new objGalaxy();
    for (int i = 0; i < count; ++i) {
        auto* system = new solarSystem();
        system->radius = randomf(150.f, 300.f);
        system->radiusSquared = system->radius * system->radius;
        system->position = placeSystem(layout, i, count);
        system->setParent(galaxy);
    }
    return galaxy;
}

void BM_OverlapRepair(benchmark::State& state)
{
    static bool threadReady = (initThreadData(), true);
    (void)threadReady;
    const Layout layout = Layout(state.range(0));
    const int count = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        objGalaxy* galaxy = buildGalaxy(layout, count);
        state.ResumeTiming();
        galaxy->finishSetup(true);
        state.PauseTiming();
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
        state.ResumeTiming();
    }
    const char* const labels[] = {"one point", "small disc", "spread", "line"};
    state.SetLabel(labels[int(layout)]);
}

} // namespace

BENCHMARK(BM_OverlapRepair)
    ->ArgsProduct({{0, 1, 2, 3}, {200, 500, 1000, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
