// Designs: 100 designs built from working layouts with every rule checked, and a battle of two fleets of 500
// armed ships built from a checked design, all in one system, ticked by 1 and 4 threads. Reports designs per
// second and ship ticks per second per core.
#include <benchmark/benchmark.h>

#include "bench/shared_ticks.h"
#include "design/hull_draft.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "entry/libraries.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/hulled.h"
#include "universe/object_registry.h"

namespace {

constexpr int designsPerRun = 100;
constexpr int shipsPerSide = 500;
constexpr int passes = 40; // two seconds of game time per run

SubSystemDef* define(const std::wstring& name, const wchar_t* tag, uint32_t rate, bool gun)
{
    auto d = std::make_unique<SubSystemDef>();
    d->name = name;
    d->tags.insert(tag);
    d->addValue(L"Durability", L"Scale * 20");
    d->addValue(L"Damage", L"Scale * 4 + Object.Scale");
    d->tickRate = rate;
    if (gun) {
        d->effectors.resize(1);
        d->hasWeapon = true;
    }
    d->finalize();
    return registerSubSystemDef(name, std::move(d));
}

// A frame, an engine, four plates and four guns on a hull of scale 4.
hullDraft frigate()
{
    hullDraft draft;
    draft.scale = 4;
    draft.entries.push_back({define(L"Frame", L"Hull", 4, false), 2.f, {0, 0}, -1});
    draft.entries.push_back({define(L"Drive", L"Engine", 2, false), 0.5f, {-2, 0}, -1});
    const SubSystemDef* plate = define(L"Plate", L"Armor", 1, false);
    const SubSystemDef* gun = define(L"Gun", L"Weapon", 0, true);
    for (int i = 0; i < 4; ++i) {
        draft.entries.push_back({plate, 0.5f, {float(i) - 1.5f, 2}, -1});
        draft.entries.push_back({gun, 0.25f, {1.5f, float(i) - 1.5f}, -1});
    }
    return draft;
}

void BM_DesignBuild(benchmark::State& state)
{
    initThreadData();
    const hullDraft draft = frigate();
    for (auto _ : state)
        for (int i = 0; i < designsPerRun; ++i)
            (new hull_list(draft, nullptr, false))->drop();
    state.SetItemsProcessed(int64_t(state.iterations()) * designsPerRun);
    state.counters["designs_per_s"] =
        benchmark::Counter(double(state.iterations()) * designsPerRun, benchmark::Counter::kIsRate);
    clearSubSystemDefs();
}
BENCHMARK(BM_DesignBuild)->Unit(benchmark::kMillisecond);

objGalaxy* battlefield(hull_list* design)
{
    auto* galaxy = new objGalaxy();
    auto* system = new solarSystem();
    system->setParent(galaxy);
    for (int i = 0; i < 2 * shipsPerSide; ++i) {
        auto* ship = new objHulled(nullptr, nullptr, design);
        ship->setParent(system);
        const float side = i < shipsPerSide ? -80.f : 80.f;
        ship->position.set(side + randomf(-30.f, 30.f), 0, randomf(-100.f, 100.f));
        ship->getOrCreateState(L"Fuel").val = 1e9f;
        ship->getOrCreateState(L"Control").val = 1;
    }
    galaxy->finishSetup(false);
    return galaxy;
}

// Argument: processing threads.
void BM_Battle(benchmark::State& state)
{
    const int threads = int(state.range(0));
    initThreadData();
    registerThreadRandom();
    static const bool registered = (registerLibraries(), true);
    (void)registered;
    setGameTime(0);
    hull_list* design = new hull_list(frigate(), nullptr, false);
    objGalaxy* galaxy = battlefield(design);
    design->drop(); // the ships hold it
    for (auto _ : state)
        tickSystemsShared(*galaxy, threads, passes);
    const double ticks = double(state.iterations()) * passes * 2 * shipsPerSide;
    state.SetItemsProcessed(int64_t(ticks));
    state.counters["ship_ticks_per_s_per_core"] = benchmark::Counter(ticks / threads, benchmark::Counter::kIsRate);
    galaxy->kill(true);
    galaxyTearingDown.store(false);
    clearObjectRegistry();
    clearSubSystemDefs();
}
BENCHMARK(BM_Battle)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
