// Fleets moving in formation: 50 fleets of 20 ships (a commander and 19 members) in 10 systems, each fleet flying
// between two points of its system, in all four formations. On 1 and 4 threads: once the whole system tick on the
// program's processing threads (the fleet ticks, members keeping station, movers), once the members' place checks
// alone (each member sent to its slot, as the unit AI does every 250 ms), each thread taking the fleets of its
// share of the systems under their locks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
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
#include "orders/fleet_ai.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/kinds/move_order.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/universe_state.h"

namespace {

constexpr int systemCount = 10;
constexpr int fleetsPerSystem = 5;
constexpr int shipsPerFleet = 20;
constexpr int passes = 40;

class Armada {
public:
    Armada()
    {
        initThreadData();
        registerThreadRandom();
        setGameTime(0);
        design = new hull_list(nullptr, 1, {}, DesignSettings{});
        createSpecialEmpires();
        us = addEmpire(1);
        appState.galaxyLive.store(true);
        galaxy = new objGalaxy();
        for (int s = 0; s < systemCount; ++s)
            fill(s);
        galaxy->finishSetup(false);
    }
    ~Armada()
    {
        for (FleetAI* fleet : fleets)
            fleet->drop();
        galaxy->kill(true);
        clearFleetRegistry();
        universeState.galaxyTearingDown.store(false);
        appState.galaxyLive.store(false);
        clearEmpires();
        design->drop();
    }

    // Every fleet turns round: a new point on the other side of its system.
    void turnAround()
    {
        for (FleetAI* fleet : fleets) {
            const generic_object* lead = fleet->getCommander();
            if (!lead)
                continue;
            const irr::core::vector3df centre = lead->getParent()->getPosition();
            const irr::core::vector3df away = centre - (lead->getPosition() - centre);
            fleet->setOrder(std::make_unique<move_order>(away, 5), true);
        }
    }

    objGalaxy* galaxy = nullptr;
    std::vector<FleetAI*> fleets; // one reference each

private:
    generic_object* add(solarSystem* system, const irr::core::vector3df& at)
    {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(randomf(8.f, 12.f));
        auto* ship = new objHulled(std::move(mover), us, design);
        ship->setBaseMass(1);
        ship->setParent(system);
        ship->position = at;
        return ship;
    }

    void fill(int s)
    {
        auto* system = new solarSystem();
        system->radius = 3000;
        system->position.set(float(s) * 20000.f, 0, 0);
        system->setParent(galaxy);
        for (int f = 0; f < fleetsPerSystem; ++f) {
            const irr::core::vector3df base(randomf(-800.f, 800.f), 0, randomf(-800.f, 800.f));
            FleetAI* fleet = us->createFleet(add(system, base));
            fleet->grab();
            fleet->setFormationType(f % 4);
            for (int i = 1; i < shipsPerFleet; ++i)
                fleet->addMember(add(system, base + irr::core::vector3df(randomf(-60.f, 60.f), 0, -5.f * float(i))));
            fleet->setOrder(std::make_unique<move_order>(system->getPosition() - base, 5), true);
            fleets.push_back(fleet);
        }
    }

    hull_list* design = nullptr;
    empire* us = nullptr;
};

// The fleets of the thread's share of the systems (as the processing threads share them): each member sent to its
// slot, under its system's lock.
unsigned long placeShare(Armada& armada, int thread, int threads)
{
    unsigned long placed = 0;
    for (size_t f = 0; f < armada.fleets.size(); ++f) {
        if (int(f / fleetsPerSystem) % threads != thread)
            continue;
        FleetAI* fleet = armada.fleets[f];
        generic_object* lead = fleet->getCommander();
        if (!lead)
            continue;
        auto* system = static_cast<solarSystem*>(lead->getParent());
        system->SystemLockable::lock.lock();
        fleet_formation* formation = fleet->getFormationObject();
        for (unsigned i = 0, n = fleet->getMemberCount(); i < n; ++i, ++placed)
            formation->placeMember(fleet->getMember(i), i, fleet);
        system->SystemLockable::lock.unlock();
    }
    return placed;
}

void BM_FleetsMovingInFormation(benchmark::State& state)
{
    registerOrdersOnce();
    Armada armada;
    startBenchProcessing(*armada.galaxy, int(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        tickSystemsShared(*armada.galaxy, passes);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        armada.turnAround();
    }
    const double ships = double(systemCount * fleetsPerSystem * shipsPerFleet);
    state.counters["ship_ticks_per_s"] = ships * passes * double(state.iterations()) / seconds;
}
BENCHMARK(BM_FleetsMovingInFormation)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MemberPlaceChecks(benchmark::State& state)
{
    registerOrdersOnce();
    Armada armada;
    startBenchProcessing(*armada.galaxy, 1);
    tickSystemsShared(*armada.galaxy, 2); // the formations learn their member counts
    pauseSystemProcessing(*armada.galaxy); // the place checks below take the systems' locks themselves
    const int threads = int(state.range(0));
    unsigned long placed = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<unsigned long> counts(size_t(threads), 0);
        const auto began = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                initThreadData();
                for (int p = 0; p < passes; ++p)
                    counts[size_t(t)] += placeShare(armada, t, threads);
                freeThreadData();
            });
        }
        for (auto& w : workers)
            w.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (unsigned long n : counts)
            placed += n;
    }
    resumeSystemProcessing(*armada.galaxy); // the galaxy's kill stops running workers, not parked ones
    state.counters["place_checks_per_s"] = double(placed) / seconds;
}
BENCHMARK(BM_MemberPlaceChecks)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
