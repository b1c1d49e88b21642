// Designs: 100 designs built from working layouts with every rule checked, and a battle of two fleets of 500
// armed ships of two empires at war built from a checked design, all in one system, ticked by 1 and 4 of the
// program's processing threads (one system: the second thread shows what a lone busy system leaves to the others).
// Reports designs per second, ship ticks per second per core and shots per second (hits that land; the bench's
// slugs count and do no harm, so the fleets stay whole).
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "bench/shared_ticks.h"
#include <atomic>

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_def.h"
#include "design/effects/effector_functions.h"
#include "design/effects/effector_registry.h"
#include "design/effects/sorted_lookup.h"
#include "design/hull_draft.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "entry/libraries.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/hulled.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

constexpr int designsPerRun = 100;
constexpr int shipsPerSide = 500;
constexpr int passes = 40; // two seconds of game time per run

std::atomic<int64_t> hits{0};
void countHit(EffectEvent&, const effect_data&) { hits.fetch_add(1, std::memory_order_relaxed); }

template <class Part>
auto nativeNamed(const Part& part, const wchar_t* name)
{
    return part[size_t(findSortedIndex(part, name))].value.function;
}

// A gun that fires once a second at enemies: an instant hit of the counting effect.
const effector_def* benchGun()
{
    static const effector_def* made = [] {
        effect_generic* hit = registerEffect(L"BenchHit");
        hit->calls[effect_generic::OnActive_].present = hit->calls[effect_generic::OnActive_].isNative = true;
        hit->calls[effect_generic::OnActive_].target.plain = countHit;
        effector_def* gun = registerEffector(L"BenchGun");
        gun->isWeapon = true;
        gun->range = std::make_unique<Formula>(makeFormula(L"400"));
        gun->effects.resize(1);
        gun->effects[0].effect = hit;
        for (auto* list : {&gun->canAttack, &gun->autoAttack}) {
            list->resize(1);
            (*list)[0].kind = EFK_Native;
            (*list)[0].target.plain = nativeNamed(targetWeightFunctions().plain, L"Enemy");
        }
        gun->onFire.kind = EFK_Templated;
        gun->onFire.target.templated = nativeNamed(onFireFunctions().templated, L"Timed");
        int_templateArg interval;
        interval.kind = int_templateArg::StaticValue;
        interval.number = 1;
        gun->onFire.templateArgs = {interval};
        gun->tick.kind = EFK_Native;
        gun->tick.target.plain = nativeNamed(tickFunctions().plain, L"Reload");
        return gun;
    }();
    return made;
}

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
        d->effectors[0].effector = benchGun();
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

objGalaxy* battlefield(hull_list* design, empire* sides[2])
{
    auto* galaxy = new objGalaxy();
    auto* system = new solarSystem();
    system->setParent(galaxy);
    appState.galaxyLive.store(true); // the system counts who is present, so that weapons look for enemies
    for (int i = 0; i < 2 * shipsPerSide; ++i) {
        auto* ship = new objHulled(nullptr, sides[i < shipsPerSide ? 0 : 1], design);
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
    createSpecialEmpires();
    empire* sides[2] = {addEmpire(1), addEmpire(2)};
    sides[0]->setEnemy(sides[1], true);
    sides[1]->setEnemy(sides[0], true);
    hull_list* design = new hull_list(frigate(), nullptr, false);
    objGalaxy* galaxy = battlefield(design, sides);
    design->drop(); // the ships hold it
    startBenchProcessing(*galaxy, threads);
    tickSystemsShared(*galaxy, passes); // the links find their neighbours and the guns their targets
    hits.store(0);
    for (auto _ : state)
        tickSystemsShared(*galaxy, passes);
    const double ticks = double(state.iterations()) * passes * 2 * shipsPerSide;
    state.SetItemsProcessed(int64_t(ticks));
    state.counters["ship_ticks_per_s_per_core"] = benchmark::Counter(ticks / threads, benchmark::Counter::kIsRate);
    state.counters["shots_per_s"] = benchmark::Counter(double(hits.load()), benchmark::Counter::kIsRate);
    galaxy->kill(true);
    universeState.galaxyTearingDown.store(false);
    appState.galaxyLive.store(false);
    clearObjectRegistry();
    clearSubSystemDefs();
    clearEmpires();
}
BENCHMARK(BM_Battle)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
