// Unit AI ticks per second per core: 10,000 ships in 100 systems with move orders and automatic docking behind
// them, stations that launch their craft when enemies come, and a war that starts and ends every five seconds of
// game time, so that docking and launching go on all the time. On 1 and 4 threads, each ticking its share of the
// systems under their locks: once the whole object tick (the AI with the mover and the rest), once the AI alone.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "app/session_state.h"
#include "bench/bench_orders.h"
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
        galaxyLive.store(true);
        galaxy = new objGalaxy();
        for (int s = 0; s < systemCount; ++s)
            fill(s);
        galaxy->finishSetup(false);
    }
    ~Fleet()
    {
        galaxy->kill(true);
        galaxyTearingDown.store(false);
        galaxyLive.store(false);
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

// Ticks the thread's share of the systems: whole object ticks, or only each undocked unit's AI. Returns how many
// unit AI ticks it made.
unsigned long tickShare(objGalaxy& galaxy, int thread, int threads, bool aiOnly)
{
    unsigned long ticks = 0;
    for (unsigned s = unsigned(thread); s < galaxy.getSystemCount(); s += unsigned(threads)) {
        solarSystem* system = galaxy.getSystem(s);
        system->SystemLockable::lock.lock();
        threadData().homeSystem = system;
        ticks += system->getChildren().size();
        if (aiOnly) {
            for (generic_object* child : std::vector<generic_object*>(system->getChildren()))
                if (ObjectAI* ai = child->getAI())
                    ai->tick(step);
        } else {
            system->tick(step);
        }
        threadData().homeSystem = nullptr;
        system->SystemLockable::lock.unlock();
    }
    return ticks;
}

void runPasses(benchmark::State& state, bool aiOnly)
{
    registerOrdersOnce();
    Fleet fleet;
    const int threads = int(state.range(0));
    constexpr int passes = 40;
    unsigned long totalTicks = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = currentGameTime();
        std::vector<unsigned long> ticks(size_t(threads), 0);
        const auto began = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                initThreadData();
                for (int p = 1; p <= passes; ++p) {
                    // Each pass sees game time 0.05 s on: the first thread to arrive moves the clock.
                    const double due = start + p * step;
                    double seen = currentGameTime();
                    while (seen < due && !gameTime.compare_exchange_weak(seen, due)) {
                    }
                    ticks[size_t(t)] += tickShare(*fleet.galaxy, t, threads, aiOnly);
                }
                freeThreadData();
            });
        }
        for (auto& w : workers)
            w.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (unsigned long n : ticks)
            totalTicks += n;
        fleet.setWar(currentGameTime());
    }
    state.counters["unit_ai_ticks_per_s_per_core"] = double(totalTicks) / seconds / threads;
    state.counters["units_ticked_per_pass"] = double(totalTicks) / double(state.iterations()) / passes;
}

void BM_ShipTicksWithAutomation(benchmark::State& state) { runPasses(state, false); }
BENCHMARK(BM_ShipTicksWithAutomation)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UnitAITicksAlone(benchmark::State& state) { runPasses(state, true); }
BENCHMARK(BM_UnitAITicksAlone)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
