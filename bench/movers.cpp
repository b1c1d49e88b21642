// Mover ticks per second on one core: free flight to points, chases with interception, formations, orbits, drift;
// the mover alone and inside the object tick of objects that carry nothing else (the object tick over the mover
// tick of the same flight is the cost of the rest of the tick: clock, neighbour links, collision search). Both walk
// the objects as a system's tick does, asking for each one's memory a little ahead; the systems' own ticks over
// them; and the drift's bare arithmetic through the same objects, the least a drifting tick can cost. The move of
// an object out of its system and back is timed by bench_late_game (BM_Reparenting).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/session_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "foundation/system_lock.h"
#include "universe/galaxy_teardown.h"
#include "universe/mobile_mover.h"
#include "universe/universe_state.h"

namespace {

constexpr int systemCount = 50;
constexpr int objectCount = 10000;
constexpr float step = 0.05f;

enum Flight { toPoint, chase, formation, orbiting, drifting };

class Flock {
public:
    explicit Flock(Flight flight)
    {
        initThreadData();
        registerThreadRandom();
        setGameTime(0);
        galaxy = new objGalaxy();
        for (int s = 0; s < systemCount; ++s) {
            auto* system = new solarSystem();
            system->setParent(galaxy);
            system->position.set(float(s) * 100000.f, 0, 0);
            // Wide enough that no flight leaves it during a run: the system's tick lets a child that left go.
            system->radius = 1e9f;
            systems.push_back(system);
            planets.push_back(makeObject(system, {0, 0, 0}, nullptr));
            planets.back()->radius = 30;
        }
        for (int i = 0; i < objectCount; ++i)
            launch(flight, i);
        // A system ticks its own children one after the other, in the order of its children array.
        for (int s = 0; s < systemCount; ++s)
            for (generic_object* child : galaxy->getSystem(unsigned(s))->getChildren())
                if (child->getMover())
                    walkOrder.push_back(child);
    }
    ~Flock()
    {
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
    }

    // Every object that flies, system by system.
    const std::vector<generic_object*>& flyers() const { return walkOrder; }
    const std::vector<solarSystem*>& allSystems() const { return systems; }

private:
    generic_object* makeObject(generic_object* parent, const irr::core::vector3df& at,
                               std::unique_ptr<MoveHandler> mover)
    {
        auto* object = new generic_object(std::move(mover), nullptr, nullptr, 0);
        object->setParent(parent);
        object->position = at;
        return object;
    }

    void launch(Flight flight, int i)
    {
        generic_object* system = galaxy->getSystem(unsigned(i % systemCount));
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(flight == drifting ? 0 : randomf(2.f, 20.f));
        MobileMover& m = *mover;
        const irr::core::vector3df at(randomf(-2000.f, 2000.f), randomf(-200.f, 200.f), randomf(-2000.f, 2000.f));
        generic_object* object = makeObject(system, at, std::move(mover));
        objects.push_back(object);
        // A long way to go: the flights stay in the approach for the whole run.
        const irr::core::vector3df far(randomf(-1e6f, 1e6f), 0, randomf(-1e6f, 1e6f));
        const size_t previous = objects.size() >= 2 ? objects.size() - 2 : 0;
        switch (flight) {
        case toPoint:
            m.setDestination(system->getPosition() + far);
            break;
        case chase:
            // Every other ship flies away; the rest chase the one made before them.
            if (i % 2 == 0)
                m.setDestination(system->getPosition() + far);
            else
                m.setTarget(objects[previous]);
            break;
        case formation:
            if (i % 2 == 0)
                m.setDestination(system->getPosition() + far);
            else
                m.setTargetOffset(objects[previous], {20, 0, 0});
            break;
        case orbiting:
            m.setParked(true);
            m.orbitAround(planets[size_t(i % systemCount)], *object);
            break;
        case drifting:
            object->velocity.set(1e6f, 0, 0);
            break;
        }
    }

    objGalaxy* galaxy = nullptr;
    std::vector<solarSystem*> systems;
    std::vector<generic_object*> planets;
    std::vector<generic_object*> objects;
    std::vector<generic_object*> walkOrder;
};

// Walks the flock as the systems' ticks walk their children, one system after the other: the memory of the objects
// a little ahead is asked for before each tick (the object three ahead, the mover of the one two ahead).
// Out of line, so that a profiler can count what the walk costs apart from the benchmark's setup.
template <class Tick>
[[gnu::noinline]] void walk(const std::vector<generic_object*>& objects, Tick&& tick)
{
    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 3 < n)
            objects[i + 3]->prefetchObject();
        if (i + 2 < n)
            objects[i + 2]->prefetchMover();
        tick(*objects[i]);
    }
}

void BM_MoverTick(benchmark::State& state)
{
    Flock flock(Flight(state.range(0)));
    for (auto _ : state)
        walk(flock.flyers(), [](generic_object& object) { object.getMover()->tick(step, object); });
    state.SetItemsProcessed(state.iterations() * objectCount);
}
// The flights speed up all along the run (the points are far), and a fast object costs the collision search more
// than a slow one: every run flies the same game time, whatever the speed of the machine or the tool that measures
// it, so that runs compare.
constexpr int ticksPerRun = 300;

BENCHMARK(BM_MoverTick)
    ->ArgName("flight")
    ->Iterations(ticksPerRun)
    ->Arg(toPoint)
    ->Arg(chase)
    ->Arg(formation)
    ->Arg(orbiting)
    ->Arg(drifting)
    ->Unit(benchmark::kMicrosecond);

// The whole object tick of objects that carry only a mover: clock, neighbour links, collision search, mover.
void BM_MoverObjectTick(benchmark::State& state)
{
    Flock flock(Flight(state.range(0)));
    double now = 0;
    for (auto _ : state) {
        setGameTime(now += step);
        walk(flock.flyers(), [](generic_object& object) { object.tick(step); });
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}
BENCHMARK(BM_MoverObjectTick)
    ->ArgName("flight")
    ->Iterations(ticksPerRun)
    ->Arg(toPoint)->Arg(chase)->Arg(orbiting)->Arg(drifting)->Unit(benchmark::kMicrosecond);

// The systems' own ticks over their children, each under its system's lock as a processing thread ticks it (the
// hand-over points included): the object tick with what the system adds around it.
void BM_SystemTick(benchmark::State& state)
{
    Flock flock(Flight(state.range(0)));
    double now = 0;
    for (auto _ : state) {
        setGameTime(now += step);
        for (solarSystem* system : flock.allSystems()) {
            SystemLockGuard held(system);
            system->tick(step);
        }
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}
BENCHMARK(BM_SystemTick)
    ->ArgName("flight")
    ->Iterations(ticksPerRun)
    ->Arg(toPoint)->Arg(chase)->Arg(orbiting)->Arg(drifting)->Unit(benchmark::kMicrosecond);

// The drift's arithmetic alone through the same objects in the same walk: what a drifting object's tick costs at
// the least (the yardstick of the ticks above).
[[gnu::noinline]] void driftArithmetic(generic_object& object, float dt)
{
    object.position += object.velocity * dt + object.acceleration * (dt * dt / 2);
    object.velocity += object.acceleration * dt;
}

void BM_DriftArithmetic(benchmark::State& state)
{
    Flock flock(drifting);
    for (auto _ : state)
        walk(flock.flyers(), [](generic_object& object) { driftArithmetic(object, step); });
    state.SetItemsProcessed(state.iterations() * objectCount);
}
BENCHMARK(BM_DriftArithmetic)->Iterations(ticksPerRun)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
