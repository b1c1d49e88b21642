// Unit AI ticks per second per core: 10,000 ships in 100 systems with move orders and automatic docking behind
// them, stations that launch their craft when enemies come, and a war that starts and ends every five seconds of
// game time, so that docking and launching go on all the time. The whole object tick (the AI with the mover and the
// rest) on 1 and 4 of the program's processing threads; the AI alone on this thread, system by system under their
// locks, for its share of that cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/app_state.h"
#include "app/session_state.h"
#include "bench/bench_orders.h"
#include "bench/shared_ticks.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/autoundock_order.h"
#include "orders/kinds/move_order.h"
#include "orders/object_ai.h"
#include "orders/unit_ships.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/universe_state.h"

namespace {

constexpr int systemCount = 100;
constexpr int stationsPerSystem = 2;
constexpr int shipsPerSystem = 97; // with one enemy ship: 100 objects per system
constexpr float step = 0.05f;
constexpr double warPeriod = 5.0; // game seconds between war and peace

class Fleet {
public:
    Fleet()
    {
        initThreadData();
        registerThreadRandom();
        setGameTime(0);
        DesignSettings settings;
        settings.dockMode = DM_Clear; // docks while its system is clear of enemies, at any carrier
        design = new hull_list(nullptr, 1, {}, settings);
        createSpecialEmpires();
        us = addEmpire(1);
        them = addEmpire(2);
        appState.galaxyLive.store(true);
        galaxy = new objGalaxy();
        for (int s = 0; s < systemCount; ++s)
            fill(s);
        galaxy->finishSetup(false);
    }
    ~Fleet()
    {
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
        appState.galaxyLive.store(false);
        clearEmpires();
        design->drop();
    }

    // War for five seconds, peace for five: the stations launch their craft, then take them back in.
    void setWar(double now)
    {
        const bool war = int(now / warPeriod) % 2 == 1;
        if (war)
            us->addEnemy(them);
        else
            us->removeEnemy(them);
    }

    objGalaxy* galaxy = nullptr;

private:
    generic_object* add(solarSystem* system, empire* owner, float thrust, float spread)
    {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(thrust);
        auto* ship = new objHulled(std::move(mover), owner, design);
        ship->setBaseMass(1);
        ship->setParent(system);
        ship->position.set(randomf(-spread, spread), 0, randomf(-spread, spread));
        return ship;
    }

    void fill(int s)
    {
        auto* system = new solarSystem();
        system->radius = 2000;
        system->position.set(float(s % 10) * 10000.f, 0, float(s / 10) * 10000.f);
        system->setParent(galaxy);
        for (int i = 0; i < stationsPerSystem; ++i) {
            generic_object* station = add(system, us, 0, 300);
            station->radius = 20;
            station->bayCapacity = 1e6f;
            station->getAI()->appendOrder(std::make_unique<autoundock_order>());
        }
        add(system, them, 5, 300);
        for (int i = 0; i < shipsPerSystem; ++i) {
            generic_object* ship = add(system, us, randomf(5.f, 20.f), 600);
            const irr::core::vector3df to(randomf(-600.f, 600.f), 0, randomf(-600.f, 600.f));
            ship->getAI()->appendOrder(std::make_unique<move_order>(system->getPosition() + to, 5));
            ship->getAI()->appendOrder(std::make_unique<autodock_order>(500, false));
        }
    }

    hull_list* design = nullptr; // one reference; every ship holds its own
    empire* us = nullptr;
    empire* them = nullptr;
};

// Each undocked unit's AI alone, system by system under their locks, on this thread. Returns the AI ticks made.
unsigned long tickAIs(objGalaxy& galaxy)
{
    unsigned long ticks = 0;
    for (unsigned s = 0; s < galaxy.getSystemCount(); ++s) {
        solarSystem* system = galaxy.getSystem(s);
        system->SystemLockable::lock.lock();
        threadData().homeSystem = system;
        ticks += system->getChildren().size();
        for (generic_object* child : std::vector<generic_object*>(system->getChildren()))
            if (ObjectAI* ai = child->getAI())
                ai->tick(step);
        threadData().homeSystem = nullptr;
        system->SystemLockable::lock.unlock();
    }
    return ticks;
}

// The units in the systems now (docked craft are children of their carriers, not of a system).
unsigned long unitsInSystems(objGalaxy& galaxy)
{
    unsigned long units = 0;
    for (unsigned s = 0; s < galaxy.getSystemCount(); ++s)
        units += galaxy.getSystem(s)->getChildren().size();
    return units;
}

constexpr int passes = 40;

// Whole object ticks on the processing threads (argument: how many).
void BM_ShipTicksWithAutomation(benchmark::State& state)
{
    registerOrdersOnce();
    Fleet fleet;
    const int threads = int(state.range(0));
    startBenchProcessing(*fleet.galaxy, threads);
    unsigned long totalTicks = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        for (int p = 0; p < passes; ++p) {
            totalTicks += unitsInSystems(*fleet.galaxy); // the pass about to run ticks each of them once
            tickSystemsShared(*fleet.galaxy, 1);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        fleet.setWar(currentGameTime());
    }
    state.counters["unit_ai_ticks_per_s_per_core"] = double(totalTicks) / seconds / threads;
    state.counters["units_ticked_per_pass"] = double(totalTicks) / double(state.iterations()) / passes;
}
BENCHMARK(BM_ShipTicksWithAutomation)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The AI alone, on this thread: the clock moves a step per pass, no processing thread runs.
void BM_UnitAITicksAlone(benchmark::State& state)
{
    registerOrdersOnce();
    Fleet fleet;
    unsigned long totalTicks = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        for (int p = 0; p < passes; ++p) {
            setGameTime(currentGameTime() + step);
            totalTicks += tickAIs(*fleet.galaxy);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        fleet.setWar(currentGameTime());
    }
    state.counters["unit_ai_ticks_per_s_per_core"] = double(totalTicks) / seconds;
    state.counters["units_ticked_per_pass"] = double(totalTicks) / double(state.iterations()) / passes;
}
BENCHMARK(BM_UnitAITicksAlone)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
