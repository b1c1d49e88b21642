// A galaxy of 150 systems and 10,000 objects ticked by 1, 2 and 4 processing threads: object ticks per second.
// Every object flies with a MobileMover: one per system circles the system centre and the others chase it, so the
// figures show the object base, the system tick, the workers and real flight.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/session_state.h"
#include "bench/shared_ticks.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

constexpr int systemCount = 150;
constexpr int objectCount = 10000;

MobileMover& moverOf(generic_object* object) { return static_cast<MobileMover&>(*object->getMover()); }

// Each system's first object circles the system centre; the others chase it, so they keep flying inside the system.
void startChases(const std::vector<generic_object*>& flock)
{
    MobileMover& leader = moverOf(flock.front());
    leader.setParked(true);
    leader.getOrbit()->setOrbit(50, 2, 4, randomf(1.f), 0, 0, 1, 0);
    leader.getOrbit()->active = true;
    for (size_t i = 1; i < flock.size(); ++i)
        moverOf(flock[i]).setTarget(flock.front());
}

objGalaxy* buildGalaxy()
{
    auto* galaxy = new objGalaxy();
    for (int s = 0; s < systemCount; ++s) {
        auto* system = new solarSystem();
        system->position.set(float(s % 15) * 1000.f, 0, float(s / 15) * 1000.f);
        system->setParent(galaxy);
    }
    // System by system, as a map fills them: objects of one system lie together in memory.
    std::vector<generic_object*> flock;
    for (int i = 0; i < objectCount; ++i) {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(randomf(2.f, 20.f));
        auto* object = new generic_object(std::move(mover), nullptr, nullptr, 0);
        solarSystem* system = galaxy->getSystem(unsigned(i * systemCount / objectCount));
        if (!flock.empty() && flock.back()->getParent() != system) {
            startChases(flock);
            flock.clear();
        }
        object->setParent(system);
        object->position.set(randomf(-60.f, 60.f), 0, randomf(-60.f, 60.f)); // after the move: in the system's frame
        flock.push_back(object);
    }
    startChases(flock);
    galaxy->finishSetup(false);
    return galaxy;
}

void tearDown(objGalaxy* galaxy)
{
    galaxy->kill(true);
    universeState.galaxyTearingDown.store(false);
}

unsigned long totalPasses(objGalaxy& galaxy)
{
    unsigned long passes = 0;
    for (auto& worker : galaxy.getWorkers())
        passes += worker->passCount.load() * worker->systemCount.load();
    return passes;
}

// Real workers with game time racing ahead (every pass is due at once): the wall-clock rate includes the 9 ms rest
// each worker takes after a pass, as in the game.
void BM_ProcessingThreads(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    setGameTime(0);
    objGalaxy* galaxy = buildGalaxy();
    startSystemProcessing(*galaxy, (unsigned char)state.range(0));
    const double objectsPerSystem = double(objectCount) / systemCount;
    for (auto _ : state) {
        const unsigned long before = totalPasses(*galaxy);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
            setGameTime(currentGameTime() + 0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double ticks = double(totalPasses(*galaxy) - before) * objectsPerSystem;
        state.SetIterationTime(seconds);
        state.counters["object_ticks_per_s"] = ticks / seconds;
    }
    tearDown(galaxy);
}
BENCHMARK(BM_ProcessingThreads)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The ticking alone: the processing threads with no rest between passes (the clock moves on as soon as a pass is
// over). Shows how the tick itself scales over cores.
void BM_SharedTicksWithoutRest(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    setGameTime(0);
    objGalaxy* galaxy = buildGalaxy();
    startBenchProcessing(*galaxy, int(state.range(0)));
    constexpr int passes = 40;
    for (auto _ : state)
        tickSystemsShared(*galaxy, passes);
    state.SetItemsProcessed(state.iterations() * passes * objectCount);
    tearDown(galaxy);
}
BENCHMARK(BM_SharedTicksWithoutRest)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The cost of ticking alone: every system ticked in turn on one thread, with no rest between passes.
void BM_SystemTicksOneCore(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    setGameTime(0);
    objGalaxy* galaxy = buildGalaxy();
    double now = 0;
    for (auto _ : state) {
        setGameTime(now += 0.05);
        for (unsigned s = 0; s < galaxy->getSystemCount(); ++s)
            galaxy->getSystem(s)->tick(0.05f);
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
    tearDown(galaxy);
}
BENCHMARK(BM_SystemTicksOneCore)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
