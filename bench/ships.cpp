// 10,000 ships with designs over 150 systems, ticked by 1 and 4 of the program's processing threads: their
// subsystems at their tick rates, the damage recount and the targeting every 0.35 s. Reports ship
// ticks per second per core, without scripts and with the "ship" module's tick hook, so that the cost of one
// script call per ship tick shows.
#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "app/session_state.h"
#include "bench/shared_ticks.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "entry/libraries.h"
#include "foundation/named_values.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/hulled.h"
#include "universe/object_hooks.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

constexpr int systemCount = 150;
constexpr int shipCount = 10000;
constexpr int passes = 40; // two seconds of game time per run

// A definition with the tick rate code, hit points and a fuel consumption when given.
SubSystemDef* define(const std::wstring& name, uint32_t rate, bool consumesFuel, bool effector)
{
    auto d = std::make_unique<SubSystemDef>();
    d->addValue(L"Durability", L"Scale * 20");
    d->tickRate = rate;
    if (consumesFuel)
        d->consumption.getOrAdd(L"Fuel").value = makeFormula(L"0.01");
    if (effector) {
        d->effectors.resize(1);
        d->hasWeapon = true;
        d->tags.insert(L"Weapon");
    }
    d->finalize();
    return registerSubSystemDef(name, std::move(d));
}

// Ten subsystems across every rate: a hull, four plates, an engine and a reactor that burn fuel, two guns and a
// bridge.
hull_list* makeDesign()
{
    const struct {
        const wchar_t* name;
        uint32_t rate;
        bool fuel, gun;
        int copies;
    } parts[] = {{L"Hull", 4, false, false, 1},  {L"Plate", 1, false, false, 4}, {L"Engine", 2, true, false, 1},
                 {L"Reactor", 3, true, false, 1}, {L"Gun", 0, false, true, 2},    {L"Bridge", 1, false, false, 1}};
    NameSpaces spaces;
    NamedValues vars;
    vars.set(L"Scale", 1.f);
    spaces.setSpace(&vars, std::wstring(1, wchar_t(1)));
    std::vector<hull_list::slot> slots;
    for (const auto& part : parts) {
        SubSystemDef* d = define(part.name, part.rate, part.fuel, part.gun);
        for (int i = 0; i < part.copies; ++i) {
            hull_list::slot s;
            s.instance = std::make_unique<subSystem>(*d, spaces);
            if (part.gun)
                s.instance->effectors.resize(1);
            s.position.set(float(slots.size()) - 5.f, float(i));
            slots.push_back(std::move(s));
        }
    }
    return new hull_list(nullptr, 4, std::move(slots));
}

objGalaxy* buildGalaxy(hull_list* design)
{
    auto* galaxy = new objGalaxy();
    for (int s = 0; s < systemCount; ++s) {
        auto* system = new solarSystem();
        system->position.set(float(s % 15) * 1000.f, 0, float(s / 15) * 1000.f);
        system->setParent(galaxy);
    }
    for (int i = 0; i < shipCount; ++i) {
        auto* ship = new objHulled(nullptr, nullptr, design);
        ship->setParent(galaxy->getSystem(unsigned(i * systemCount / shipCount)));
        ship->position.set(randomf(-60.f, 60.f), 0, randomf(-60.f, 60.f));
        ship->getOrCreateState(L"Fuel").val = 1e9f;
        ship->getOrCreateState(L"Control").val = 1;
    }
    galaxy->finishSetup(false);
    return galaxy;
}

// The server engine with the game's registrations and a "ship" module whose tick does nothing.
void startScripts()
{
    setUpScriptEngines(false);
    AngelScript::asIScriptModule* module = scriptState.serverEngine->GetModule("ship", AngelScript::asGM_ALWAYS_CREATE);
    module->AddScriptSection("ship", "void tick(HulledObj@ ship, float seconds) {}\n");
    module->Build();
    initThreadData();
    bindShipScriptHooks();
}

void stopScripts()
{
    unbindObjectScriptHooks();
    freeThreadData();
    releaseScriptEngines();
    initThreadData();
}

// Arguments: threads, and 1 for the "ship" module's tick hook.
void BM_ShipTicks(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const bool hook = state.range(1) != 0;
    initThreadData();
    registerThreadRandom();
    static const bool registered = (registerLibraries(), true);
    (void)registered;
    if (hook)
        startScripts();
    setGameTime(0);
    hull_list* design = makeDesign();
    objGalaxy* galaxy = buildGalaxy(design);
    design->drop(); // the ships hold it
    startBenchProcessing(*galaxy, threads);
    for (auto _ : state)
        tickSystemsShared(*galaxy, passes);
    const double ticks = double(state.iterations()) * passes * shipCount;
    state.SetItemsProcessed(int64_t(ticks));
    state.counters["ship_ticks_per_s_per_core"] =
        benchmark::Counter(ticks / threads, benchmark::Counter::kIsRate);
    state.counters["hook"] = hasShipTickHook() ? 1 : 0;
    galaxy->kill(true);
    universeState.galaxyTearingDown.store(false);
    clearObjectRegistry();
    if (hook)
        stopScripts();
    clearSubSystemDefs();
}
BENCHMARK(BM_ShipTicks)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
