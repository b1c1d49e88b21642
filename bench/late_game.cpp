// The late game: 1,000 systems and 50,000 ships that fly (half inside systems, five of which hold 2,000 each, half
// in deep space crossing the galaxy and passing through systems on the way), ticked by the real processing threads
// while a stand-in for the frame loop advances the game clock and releases the galaxy's tick once per drawn frame.
//
// BM_LateGame/<threads>/<speed>: three seconds of play at 60 drawn frames per second. Counters:
//   galaxy_step_ms / galaxy_step_max_ms: real time of the galaxy's tick (deep space) per drawn frame, which runs
//     beside the frame; main_sim_us: the main thread's own simulation work per frame (clock and hand-over);
//   main_blocked_us / main_blocked_max_ms: time per frame (mean, and the longest) the main thread waited for the
//     galaxy's tick: a hosting frame joins the last frame's tick before releasing the next;
//   deep_ticks_per_frame: galaxy ticks per drawn frame (1 keeps deep space at its rate);
//   pass_interval / pass_gap_max: game seconds between passes over the systems (0.05 is the rate; the clock moves
//     in steps of one millisecond times the speed), and the longest gap seen;
//   cpu_cores: process CPU time over real time.
// BM_WorkerThroughput/<threads>: game time races ahead (every pass is due at once); object ticks per second of the
//   real workers over the systems, for the scaling from 1 to 4 threads.
// BM_DeepSpaceStep/<threads>: the galaxy's tick over 25,000 deep-space ships alone (the systems are empty), with that
//   many processing threads free to help; the time is one galaxy tick (a drawn frame's deep-space work).
// BM_Reparenting/<siblings>/<rotate>: a ship leaves its system for deep space and comes back, among that many
//   siblings: always the same ship (rotate 0), or each time another one (rotate 1: with 50,000 siblings every ship
//   and sibling it touches is then a cache miss, whatever the algorithm).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "app/session_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int gridSide = 32;            // 32 x 32 places, the first 1,000 hold a system
constexpr int systemCount = 1000;
constexpr float systemSpacing = 3000.f;
constexpr int bigSystems = 5;
constexpr int shipsPerBigSystem = 2000;
constexpr int shipsInSystems = 25000;
constexpr int shipsInDeepSpace = 25000;

MobileMover& moverOf(generic_object* object) { return static_cast<MobileMover&>(*object->getMover()); }

generic_object* makeShip(generic_object* parent, const irr::core::vector3df& at, float thrust)
{
    auto mover = std::make_unique<MobileMover>();
    mover->setThrust(thrust);
    auto* ship = new generic_object(std::move(mover), nullptr, nullptr, 0);
    ship->radius = 5.f;
    ship->setParent(parent);
    ship->position = at; // after the move: in the parent's frame
    return ship;
}

// The first ship circles the system's centre; the others chase it, so they keep flying inside the system.
void fillSystem(solarSystem* system, int ships)
{
    generic_object* leader = makeShip(system, {randomf(-60.f, 60.f), 0, randomf(-60.f, 60.f)}, 10.f);
    MobileMover& lead = moverOf(leader);
    lead.setParked(true);
    lead.getOrbit()->setOrbit(60, 2, 4, randomf(1.f), 0, 0, 1, 0);
    lead.getOrbit()->active = true;
    for (int i = 1; i < ships; ++i) {
        generic_object* ship = makeShip(system, {randomf(-80.f, 80.f), 0, randomf(-80.f, 80.f)}, randomf(2.f, 20.f));
        moverOf(ship).setTarget(leader);
    }
}

// Deep-space ships fly from a random place to another one far off, slowly enough to be on their way throughout.
void launchDeepSpaceShips(objGalaxy& galaxy)
{
    const float extent = gridSide * systemSpacing;
    for (int i = 0; i < shipsInDeepSpace; ++i) {
        const irr::core::vector3df from(randomf(0.f, extent), 0, randomf(0.f, extent));
        generic_object* ship = makeShip(&galaxy, from, randomf(2.f, 20.f));
        moverOf(ship).setDestination({randomf(0.f, extent), 0, randomf(0.f, extent)});
    }
}

objGalaxy* buildGalaxy()
{
    setGameTime(0);
    auto* galaxy = new objGalaxy();
    for (int s = 0; s < systemCount; ++s) {
        auto* system = new solarSystem();
        system->radius = randomf(200.f, 300.f);
        system->position.set(float(s % gridSide) * systemSpacing + randomf(-500.f, 500.f), 0,
                             float(s / gridSide) * systemSpacing + randomf(-500.f, 500.f));
        system->setParent(galaxy);
    }
    const int perSmallSystem = (shipsInSystems - bigSystems * shipsPerBigSystem) / (systemCount - bigSystems);
    for (int s = 0; s < systemCount; ++s) {
        const bool big = s % (systemCount / bigSystems) == 0;
        fillSystem(galaxy->getSystem(unsigned(s)), big ? shipsPerBigSystem : perSmallSystem);
    }
    launchDeepSpaceShips(*galaxy);
    galaxy->finishSetup(false);
    return galaxy;
}

void tearDown(objGalaxy* galaxy)
{
    galaxy->kill(true);
    galaxyTearingDown.store(false);
    clearObjectRegistry();
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The galaxy worker of the frame loop: one galaxy tick per release, never two at once.
class GalaxyWorker {
public:
    explicit GalaxyWorker(objGalaxy& g) : galaxy(g), thread([this] { run(); }) {}
    ~GalaxyWorker()
    {
        stop = true;
        release.release();
        thread.join();
    }

    // A hosting frame's hand-over: joins the step the last frame released, then releases the next. Returns the
    // real seconds the caller was blocked.
    double joinAndRelease()
    {
        const auto start = Clock::now();
        while (!done.load(std::memory_order_acquire))
            std::this_thread::yield();
        const double blocked = std::chrono::duration<double>(Clock::now() - start).count();
        done.store(false, std::memory_order_relaxed);
        release.release();
        return blocked;
    }

    double stepTotal = 0, stepMax = 0;
    std::atomic<int> steps{0};

private:
    void run()
    {
        initThreadData();
        for (;;) {
            release.acquire();
            if (stop)
                break;
            const auto start = Clock::now();
            galaxy.tick(1.f);
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            stepTotal += took;
            stepMax = std::max(stepMax, took);
            steps.fetch_add(1);
            done.store(true, std::memory_order_release);
        }
        freeThreadData();
    }

    objGalaxy& galaxy;
    std::binary_semaphore release{0};
    std::atomic<bool> done{true};
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct PlayFigures {
    int frames = 0;
    double mainSim = 0, blocked = 0, blockedMax = 0;
    double passes = 0, gameSeconds = 0, longestGap = 0;
};

// The frame loop's part in the simulation: the clock advances every millisecond by the speed times the real time
// (at most 0.5 s, as the loop caps it), and each drawn frame (60 a second) joins the galaxy's last tick and releases
// the next, as a hosting server's frame does.
PlayFigures play(objGalaxy& galaxy, GalaxyWorker& worker, double speed, std::chrono::milliseconds span)
{
    PlayFigures f;
    ThreadInfo& first = *galaxy.getWorkers().front();
    const unsigned long passesBefore = first.passCount.load();
    const double gameStart = currentGameTime();
    double lastPassSeen = first.lastPassTime.load();
    const auto start = Clock::now();
    auto last = start, nextFrame = start;
    for (auto now = start; now - start < span; now = Clock::now()) {
        const auto t0 = Clock::now();
        setGameTime(currentGameTime() + std::min(speed * std::chrono::duration<double>(now - last).count(), 0.5));
        last = now;
        double blocked = 0;
        if (now >= nextFrame) {
            ++f.frames;
            blocked = worker.joinAndRelease();
            f.blocked += blocked;
            f.blockedMax = std::max(f.blockedMax, blocked);
            nextFrame += std::chrono::microseconds(16667);
        }
        f.mainSim += std::chrono::duration<double>(Clock::now() - t0).count() - blocked;
        const double pass = first.lastPassTime.load();
        if (pass != lastPassSeen) {
            f.longestGap = std::max(f.longestGap, pass - lastPassSeen);
            lastPassSeen = pass;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    f.passes = double(first.passCount.load() - passesBefore);
    f.gameSeconds = currentGameTime() - gameStart;
    return f;
}

void BM_LateGame(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    const auto threads = (unsigned char)state.range(0);
    const double speed = double(state.range(1));
    gameSpeedFactor.store(speed);
    objGalaxy* galaxy = buildGalaxy();
    startSystemProcessing(*galaxy, threads);
    PlayFigures f;
    double cpu = 0, wall = 0, stepTotal = 0, stepMax = 0;
    int steps = 0;
    for (auto _ : state) {
        GalaxyWorker worker(*galaxy);
        play(*galaxy, worker, speed, std::chrono::milliseconds(500)); // settle: caches, pools, first passes
        const double cpuStart = processCpuSeconds();
        const auto wallStart = Clock::now();
        const int stepsBefore = worker.steps.load();
        const double totalBefore = worker.stepTotal;
        worker.stepMax = 0;
        f = play(*galaxy, worker, speed, std::chrono::milliseconds(3000));
        wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
        cpu = processCpuSeconds() - cpuStart;
        steps = worker.steps.load() - stepsBefore;
        stepTotal = worker.stepTotal - totalBefore;
        stepMax = worker.stepMax;
        state.SetIterationTime(wall);
    }
    unsigned long helped = 0;
    for (auto& w : galaxy->getWorkers())
        helped += w->cellTicks.load();
    state.counters["cells_by_workers"] = double(helped);
    tearDown(galaxy);
    gameSpeedFactor.store(1.0);
    state.counters["galaxy_step_ms"] = steps ? stepTotal / steps * 1e3 : 0;
    state.counters["galaxy_step_max_ms"] = stepMax * 1e3;
    state.counters["main_sim_us"] = f.frames ? f.mainSim / f.frames * 1e6 : 0;
    state.counters["main_blocked_us"] = f.frames ? f.blocked / f.frames * 1e6 : 0;
    state.counters["main_blocked_max_ms"] = f.blockedMax * 1e3;
    state.counters["deep_ticks_per_frame"] = f.frames ? double(steps) / f.frames : 0;
    state.counters["pass_interval"] = f.passes ? f.gameSeconds / f.passes : 0;
    state.counters["pass_gap_max"] = f.longestGap;
    state.counters["cpu_cores"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_LateGame)
    ->ArgsProduct({{1, 2, 4, 8}, {1, 10}})
    ->ArgNames({"threads", "speed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The default of four workers per logical processor against one per core, at speed 10.
BENCHMARK(BM_LateGame)
    ->Args({32, 10})
    ->ArgNames({"threads", "speed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Game time races ahead: every pass is due as soon as the last one ends.
void BM_WorkerThroughput(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    objGalaxy* galaxy = buildGalaxy();
    startSystemProcessing(*galaxy, (unsigned char)state.range(0));
    ThreadInfo& first = *galaxy->getWorkers().front();
    for (auto _ : state) {
        const unsigned long before = first.passCount.load();
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::milliseconds(2000)) {
            setGameTime(currentGameTime() + 0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["object_ticks_per_s"] = double(first.passCount.load() - before) * shipsInSystems / seconds;
        state.counters["passes_per_s"] = double(first.passCount.load() - before) / seconds;
    }
    tearDown(galaxy);
}
BENCHMARK(BM_WorkerThroughput)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DeepSpaceStep(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    setGameTime(0);
    auto* galaxy = new objGalaxy();
    for (int s = 0; s < 8; ++s) {
        auto* system = new solarSystem();
        system->position.set(-100000.f * float(s + 1), 0, -100000.f);
        system->setParent(galaxy);
    }
    launchDeepSpaceShips(*galaxy);
    galaxy->finishSetup(false);
    startSystemProcessing(*galaxy, (unsigned char)state.range(0));
    double now = 0;
    for (auto _ : state) {
        setGameTime(now += 1.0 / 60);
        galaxy->tick(1.f);
    }
    state.SetItemsProcessed(state.iterations() * shipsInDeepSpace);
    tearDown(galaxy);
}
BENCHMARK(BM_DeepSpaceStep)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// One ship leaves its system for deep space and returns, among `siblings` ships of that system.
void BM_Reparenting(benchmark::State& state)
{
    initThreadData();
    registerThreadRandom();
    setGameTime(0);
    auto* galaxy = new objGalaxy();
    auto* system = new solarSystem();
    system->setParent(galaxy);
    std::vector<generic_object*> ships;
    for (int64_t i = 0; i < state.range(0); ++i)
        ships.push_back(makeShip(system, {randomf(-80.f, 80.f), 0, randomf(-80.f, 80.f)}, 5.f));
    galaxy->finishSetup(false);
    const bool rotate = state.range(1) != 0;
    size_t next = ships.size() / 2;
    for (auto _ : state) {
        generic_object* ship = ships[next];
        if (rotate)
            next = (next * 7 + 13) % ships.size(); // about the system, not always the newest
        ship->setParent(galaxy);
        ship->setParent(system);
    }
    state.SetItemsProcessed(state.iterations());
    tearDown(galaxy);
}
BENCHMARK(BM_Reparenting)
    ->ArgsProduct({{100, 50000}, {0, 1}})
    ->ArgNames({"siblings", "rotate"})
    ->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
