// The galaxy view's mouse work over 1,000 systems (a 32 x 32 grid, 3,000 units apart) of 50 ships each, on the
// null driver with a 1024 x 768 screen: one mouse-over step (the pick along the cursor ray through every render
// group, then the system search) and one box selection of the whole screen, each zoomed in (800 units from a
// system at the grid's corner) and zoomed out (400,000 units above the centre, every system beyond the selection
// range). The time column is microseconds per call; `selected` counts what the last box selected.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/grid_galaxy.h"
#include "controls/galaxy_view_input.h"
#include "foundation/system_lock.h"
#include "render/view/selection.h"

using namespace irr;
using namespace benchgrid;

namespace {

// The cursor at the screen's centre, nothing of the GUI under it; the rest is the program's own.
class CentrePlatform : public GalaxyViewPlatform {
public:
    core::position2di cursor() const override { return {512, 384}; }
    bool overGuiElement(const core::position2di&) const override { return false; }
};

struct BenchGalaxy : GridGalaxy {
    CentrePlatform platform;

    BenchGalaxy() { installGalaxyViewPlatform(&platform); }
};

BenchGalaxy& benchGalaxy()
{
    static BenchGalaxy galaxy;
    return galaxy;
}

void place(BenchGalaxy& g, bool zoomedIn)
{
    const core::vector3df corner(-gridSide / 2.f * spacing, 0, -gridSide / 2.f * spacing);
    if (zoomedIn)
        g.look(corner + core::vector3df(0, 500, -620), corner);
    else
        g.look({0, 400000, -1000}, {0, 0, 0});
}

void BM_UpdateMouseOver(benchmark::State& state)
{
    BenchGalaxy& g = benchGalaxy();
    place(g, state.range(0) != 0);
    for (auto _ : state) {
        updateMouseOver();
        benchmark::DoNotOptimize(hoveredObject());
    }
    state.SetLabel(state.range(0) ? "zoomed in" : "zoomed out");
}

void BM_BoxSelectWholeScreen(benchmark::State& state)
{
    BenchGalaxy& g = benchGalaxy();
    place(g, state.range(0) != 0);
    for (auto _ : state)
        boxSelect({0, 0}, {1023, 767});
    state.counters["selected"] = double(getSelectedObjectCount());
    state.SetLabel(state.range(0) ? "zoomed in" : "zoomed out");
    selectOnly(nullptr);
}

BENCHMARK(BM_UpdateMouseOver)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxSelectWholeScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
