// Picking along a ray over a large galaxy on the null driver: 1,024 systems (a 32 x 32 grid, 3,000 units apart) of
// 50 objects each and 14,000 objects in deep space between them, the galaxy's group holding the systems and deep
// space as the game's does. `BM_GalaxyPick`: one pick along the ray through the screen's centre, zoomed in (800
// units from a system at the grid's corner) and zoomed out (400,000 units above the centre); with argument `remade`
// each pick first finds its index stale (as after a deep-space update) and makes it again. `BM_GalaxyPickEveryChild`
// offers every child of the galaxy in order instead, as the pick did before it had an index. The time column is
// microseconds per pick.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/grid_galaxy.h"
#include "render/render_state.h"

using namespace irr;
using namespace benchgrid;

namespace {

constexpr int deepSpaceObjects = 14000;

// The grid with deep space filled: scattered over it, made after the systems' bodies as ships leave systems.
struct PickGalaxy : GridGalaxy {
    graphicsObject* lastInDeepSpace = nullptr;

    PickGalaxy()
    {
        std::mt19937 random(55);
        std::uniform_real_distribution<float> across(-gridSide / 2.f * spacing, gridSide / 2.f * spacing);
        std::uniform_real_distribution<float> height(-200.f, 200.f);
        for (int i = 0; i < deepSpaceObjects; ++i) {
            const core::vector3df at(across(random), height(random), across(random));
            lastInDeepSpace = add(galaxy, galaxyGroup, at, at);
        }
    }

    // The ray through the screen's centre; the orbit camera stands where the camera does, as the pick reads it.
    core::line3df lookAlong(const core::vector3df& from, const core::vector3df& at)
    {
        renderState.orbitCamera.position = from;
        look(from, at);
        return device->getSceneManager()->getSceneCollisionManager()->getRayFromScreenCoordinates({512, 384},
                                                                                                  camera);
    }
};

PickGalaxy& pickGalaxy()
{
    static PickGalaxy galaxy;
    return galaxy;
}

core::line3df place(PickGalaxy& g, bool zoomedIn)
{
    const core::vector3df corner(-gridSide / 2.f * spacing, 0, -gridSide / 2.f * spacing);
    if (zoomedIn)
        return g.lookAlong(corner + core::vector3df(0, 500, -620), corner);
    return g.lookAlong({0, 400000, -1000}, {0, 0, 0});
}

RayPickQuery queryAlong(const core::line3df& ray)
{
    RayPickQuery query;
    query.start = ray.start;
    query.end = ray.end;
    query.tolerance = 1.f / 70.f;
    return query;
}

void BM_GalaxyPick(benchmark::State& state)
{
    PickGalaxy& g = pickGalaxy();
    const core::line3df ray = place(g, state.range(0) != 0);
    const bool remade = state.range(1) != 0;
    for (auto _ : state) {
        if (remade)
            setRenderGroup(g.lastInDeepSpace, g.galaxyGroup); // a child leaves and joins again: the index is stale
        RayPickQuery query = queryAlong(ray);
        g.galaxyGroup->pickRay(query);
        benchmark::DoNotOptimize(query.best);
    }
    state.counters["children"] = double(g.galaxyGroup->children.size());
    state.SetLabel(std::string(state.range(0) ? "zoomed in" : "zoomed out") + (remade ? ", index remade" : ""));
}

void BM_GalaxyPickEveryChild(benchmark::State& state)
{
    PickGalaxy& g = pickGalaxy();
    const core::line3df ray = place(g, state.range(0) != 0);
    for (auto _ : state) {
        RayPickQuery query = queryAlong(ray);
        for (graphicsObject* child : g.galaxyGroup->children)
            child->pickRay(query);
        benchmark::DoNotOptimize(query.best);
    }
    state.SetLabel(state.range(0) ? "zoomed in" : "zoomed out");
}

BENCHMARK(BM_GalaxyPick)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyPickEveryChild)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
