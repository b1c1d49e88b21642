// The late game with real ships: a default game of 1,000 systems (the spiral map, four computer empires) with 50,000
// ships made from the empires' designs by the ship maker, with their subsystems, the "ship" module's hooks and order
// queues (move, patrol between two systems, guard, dock), five travellers of each owner's ships in a system in a
// fleet, ticked by the program's four processing threads while the real frame loop runs the computer players'
// empires at 60 drawn frames a second (the ships the maker puts outside their system's sphere, and the patrols on
// their way, fly in deep space).
//
// BM_LateGame/<hosting>/<speed>: three seconds of play, single-player (0) or as a hosting server (1), at speed 1 or
// 10. Counters, per drawn frame where it says so:
//   main_sim_us: the main thread's simulation work (the empires' ticks with their computer players) per frame;
//   main_sim_cpu_us / main_sim_cpu_ms_per_game_s: the main thread's CPU time in that work, per frame and per game
//     second (the computer players think by game time): figures that a loaded machine does not inflate;
//   hosting_wait_us / hosting_wait_max_ms: a hosting frame's wait for the galaxy step the last frame released
//     (mean per frame, and the longest); 0 single-player, which never waits for it;
//   frame_us: the main loop profiler's frame; galaxy_step_ms: the galaxy step (deep space), as the galaxy worker
//     times it; game_seconds: game time the clock advanced (the loop caps a pass at 0.5 s);
//   realtime_kept: the game time the systems' passes covered over the real time played times the speed: 1 keeps
//     real time at that speed (a late pass ticks the whole time since the last, so the galaxy keeps the clock
//     while its passes keep up with the frames and the clock keeps up with real time);
//   rate_kept: the share of that game time the systems were ticked at their rate of twenty passes a game second:
//     spans between passes of at most two pass intervals (0.1 s) count, longer ones (a pass missed) do not;
//   game_seconds_lost: real time times the speed less the game time the clock advanced; capped_game_seconds: the
//     part of it that frames begun more than 0.5 game seconds after the last one lost to the loop's step cap (the
//     rest: the loop holds the game at a hundredth of its speed until its second frame, on every start);
//   frame_gap_max_ms: the longest time between two frame starts;
//   pass_interval / pass_gap_max: game seconds between passes, the longest;
//   ship_ticks_per_s_per_core: ship ticks (each system's ships every pass, deep space every galaxy step) per second
//     of the process's CPU time; cpu_cores: process CPU time over real time; peak_MiB: the process's peak memory;
//   "<section> us": each section of the main loop's profiler per frame (the galaxy update is the galaxy worker's).
// BM_WorkerThroughput/<threads>: bare objects with a mover each (25,000 in the systems, five of which hold 2,000
//   each, and 25,000 crossing deep space); game time races ahead (every pass is due at once); object ticks per
//   second of the real workers over the systems, for the scaling from 1 to 8 threads.
// BM_DeepSpaceStep/<threads>: the galaxy's tick over 25,000 bare deep-space ships alone (the systems are empty), with
//   that many processing threads free to help; the time is one galaxy tick (a drawn frame's deep-space work).
// BM_Reparenting/<siblings>/<rotate>: a ship leaves its system for deep space and comes back, among that many
//   siblings: always the same ship (rotate 0), or each time another one (rotate 1: with 50,000 siblings every ship
//   and sibling it touches is then a cache miss, whatever the algorithm).
// Build Release (a build-release folder) for figures.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/data_discovery.h"
#include "app/game_settings.h"
#include "app/new_game.h"
#include "app/process_state.h"
#include "app/session_content.h"
#include "app/session_state.h"
#include "bench/bench_frames.h"
#include "bench/bench_process.h"
#include "bench/designed_ships.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/profiler.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/move_order.h"
#include "orders/object_ai.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/galaxy_teardown.h"
#include "universe/mobile_mover.h"
#include "universe/object_hooks.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- The real game ----

constexpr int realSystems = 1000;
constexpr int realShips = 50000;
constexpr int realThreads = 4;
constexpr size_t fleetSize = 5;

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The main loop's profiler, which also clocks how long a galaxy step runs on into a later hosting frame: from the
// start of a frame that finds the step an earlier frame released still running until that step's end. A hosting
// frame no longer waits for it (it goes on, and the next step covers the game time of both), so this is the wait
// such a frame would have had, and the step's lag behind the frames. The step's end is timed when its section
// ends, just before its done flag is set; bench_frame_wait measures the frame's own wait.
class WaitClockingProfiler : public hires_profiler {
public:
    void frameStart() override
    {
        // The frame loop caps a pass's step at 0.5 game seconds: a frame that started longer after the last one
        // than that at the game's speed cost the clock the rest (the time between two frame starts is one pass,
        // for a frame is due at once after a long one).
        const Clock::time_point now = Clock::now();
        if (lastFrameStart != Clock::time_point{}) {
            const double gap = std::chrono::duration<double>(now - lastFrameStart).count();
            const double step = gap * appState.gameSpeedFactor.load();
            cappedGameSeconds += std::max(0.0, step - 0.5);
            frameGapMax = std::max(frameGapMax, gap);
        }
        lastFrameStart = now;
        {
            const std::lock_guard<std::mutex> hold(lock);
            waitingSince = workers && !workers->galaxyDone() ? Clock::now() : Clock::time_point{};
        }
        hires_profiler::frameStart();
    }
    void begin(int section) override
    {
        if (section == foundationState.mainLoopSections.empireTicks)
            empireCpuStart = threadCpuSeconds();
        hires_profiler::begin(section);
    }
    void end(int section) override
    {
        hires_profiler::end(section);
        if (section == foundationState.mainLoopSections.empireTicks)
            empireCpu += threadCpuSeconds() - empireCpuStart; // the main thread's own, whatever the load
        if (section != foundationState.mainLoopSections.galaxyUpdate)
            return;
        const std::lock_guard<std::mutex> hold(lock);
        ++steps;
        if (waitingSince == Clock::time_point{})
            return;
        const double waited = std::chrono::duration<double>(Clock::now() - waitingSince).count();
        waitTotal += waited;
        waitMax = std::max(waitMax, waited);
        waitingSince = {};
    }
    void resetWaits()
    {
        const std::lock_guard<std::mutex> hold(lock);
        waitTotal = waitMax = 0;
        steps = 0;
        empireCpu = 0;
        lastFrameStart = {};
        cappedGameSeconds = frameGapMax = 0;
    }

    static double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    const FrameWorkers* workers = nullptr; // the running loop's, set by the benchmark
    std::mutex lock;
    Clock::time_point waitingSince{};
    double waitTotal = 0, waitMax = 0;
    unsigned long steps = 0;
    double empireCpuStart = 0, empireCpu = 0; // main thread only
    Clock::time_point lastFrameStart{};        // main thread only, as the two below
    double cappedGameSeconds = 0, frameGapMax = 0;
};

WaitClockingProfiler* clockingProfiler = nullptr; // mainProfiler's object while the real game exists

// The session's content, in line: every script module (the computer players' minds, the "ship" hooks) and every
// data file.
void loadContentOnce()
{
    static const bool loaded = [] {
        setUpBenchProcess({1024, 768});
        loadLocaleTables("english");
        initThreadData();
        registerDiscoveryCallbacks(nullptr); // the map is made from its path below
        switchMod(foundationState.activeModName);
        loadSessionContent({});
        auto profiler = std::make_unique<WaitClockingProfiler>();
        clockingProfiler = profiler.get();
        appState.mainProfiler = std::move(profiler);
        registerMainLoopSections(*appState.mainProfiler);
        configSettings.fMaxFPS = 60;
        configSettings.fAutosaveInterval = 0;
        return true;
    }();
    (void)loaded;
}

// The ships of one owner in one system, in the order the maker placed them.
using Group = std::vector<generic_object*>;

std::vector<Group> shipGroups(objGalaxy& galaxy)
{
    std::vector<Group> groups;
    for (unsigned s = 0; s < galaxy.getSystemCount(); ++s) {
        std::map<const empire*, Group> byOwner;
        for (generic_object* child : galaxy.getSystem(s)->getChildren())
            if (child->getKind() == 3 && child->getAI())
                byOwner[child->getOwner()].push_back(child);
        for (auto& [owner, group] : byOwner)
            groups.push_back(std::move(group));
    }
    return groups;
}

// Four kinds of queue in turn: move within the system, patrol between this system and another (legs there and
// back), guard the group's first ship, dock at it (which has bay room for the group, as a carrier would).
void giveOrders(const Group& group, const solarSystem& home, const solarSystem& away)
{
    generic_object* hub = group.front();
    hub->bayCapacity = std::max(hub->bayCapacity, 1e7f);
    for (size_t i = 1; i < group.size(); ++i) {
        generic_object* ship = group[i];
        ObjectAI* ai = ship->getAI();
        switch (i % 4) {
        case 0:
            ai->appendOrder(std::make_unique<move_order>(
                home.getPosition() + irr::core::vector3df(randomf(-300.f, 300.f), 0, randomf(-300.f, 300.f)), 5));
            break;
        case 1:
            for (int leg = 0; leg < 4; ++leg)
                ai->appendOrder(std::make_unique<move_order>((leg % 2 ? home : away).getPosition(), 50));
            break;
        case 2: ai->appendOrder(std::make_unique<guard_order>(hub, ship)); break;
        default: ai->appendOrder(std::make_unique<dock_order>(hub, ship)); break;
        }
    }
}

// Five of a group's movers and patrols (the ships whose queues travel) in one fleet, led by the first of them: an
// owner holds a dozen ships in a system, so most groups give one fleet.
int formFleet(const Group& group)
{
    std::vector<generic_object*> travellers;
    for (size_t i = 1; i < group.size() && travellers.size() < fleetSize; ++i)
        if (i % 4 < 2)
            travellers.push_back(group[i]);
    empire* owner = travellers.empty() ? nullptr : travellers.front()->getOwner();
    if (travellers.size() < fleetSize || !owner)
        return 0;
    FleetAI* fleet = owner->createFleet(travellers.front());
    if (!fleet)
        return 0;
    for (size_t m = 1; m < travellers.size(); ++m)
        fleet->addMember(travellers[m]);
    return 1;
}

struct RealGame {
    bool made = false;
    int fleets = 0;
};
RealGame realGame;

// Once per process: the default game of 1,000 systems, the ships with their orders and fleets, and the processing
// threads started. False when the map or the maker failed.
bool makeRealGame()
{
    if (realGame.made)
        return true;
    loadContentOnce();
    setGameSetting(L"SYSTEM_COUNT", float(realSystems));
    setGameSetting(L"AI_COUNT", 3);
    setGameTime(0);
    setGameSetting(L"SEED", 1234); // the same galaxy every run, so runs compare
    if (!setupNewGame("Maps/spiral.as") || !universeState.currentGalaxy || addDesignedShips(realShips) != realShips)
        return false;
    objGalaxy& galaxy = *universeState.currentGalaxy;
    const unsigned systems = galaxy.getSystemCount();
    for (const Group& group : shipGroups(galaxy)) {
        const auto* home = static_cast<const solarSystem*>(group.front()->getParent());
        giveOrders(group, *home, *galaxy.getSystem(randomInt(0, int(systems) - 1)));
        realGame.fleets += formFleet(group);
    }
    startSystemProcessing(galaxy, realThreads);
    realGame.made = true;
    return true;
}

// Before any benchmark of bare objects: those clear the object registry.
void dropRealGame()
{
    if (!realGame.made)
        return;
    if (objGalaxy* galaxy = universeState.currentGalaxy) {
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
    }
    clearFleetRegistry();
    clearGalaxyGasSprites();
    universeState.galaxyTearingDown = false;
    clearEmpires();
    clearObjectRegistry();
    resetHighestUIDSeen();
    realGame = {};
}

struct ShipCounts {
    double inSystems = 0, inDeepSpace = 0;
};

ShipCounts countShips(objGalaxy& galaxy)
{
    ShipCounts c;
    for (unsigned s = 0; s < galaxy.getSystemCount(); ++s)
        for (generic_object* child : galaxy.getSystem(s)->getChildren())
            c.inSystems += child->getKind() == 3;
    for (generic_object* child : galaxy.getChildren())
        c.inDeepSpace += child->getKind() == 3;
    return c;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What one span of play gives.
struct PlayFigures {
    unsigned frames = 0;
    double frameSeconds = 0, empireSeconds = 0, empireCpuSeconds = 0;
    double waitTotal = 0, waitMax = 0;
    double cappedGameSeconds = 0, frameGapMax = 0;
    double passes = 0, gameSeconds = 0, longestGap = 0, coveredSeconds = 0, onTimeSeconds = 0;
    double cpu = 0, wall = 0, stepSeconds = 0;
    unsigned long steps = 0;
    std::map<std::string, double> sections; // mean seconds per frame
};

// The frame loop for `span`; the first worker's passes are watched from a thread of the benchmark, which reads only
// atomics of the workers.
PlayFigures play(BenchFrameLoop& loop, std::chrono::milliseconds span)
{
    PlayFigures f;
    ThreadInfo& first = *universeState.currentGalaxy->getWorkers().front();
    const unsigned long passesBefore = first.passCount.load();
    const double gameStart = currentGameTime();
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        // Each new pass start seen: the game time since the last is the step of the pass that just began. A step
        // of more than two pass intervals missed a pass: that span was not ticked at the rate.
        double lastPass = first.lastPassTime.load();
        while (watching.load()) {
            const double pass = first.lastPassTime.load();
            if (pass != lastPass) {
                const double gap = pass - lastPass;
                f.coveredSeconds += gap;
                f.onTimeSeconds += gap <= 2 * 0.05 ? gap : 0;
                f.longestGap = std::max(f.longestGap, gap);
                lastPass = pass;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    clockingProfiler->resetWaits();
    appState.mainProfiler->report(nullptr);
    const double cpuStart = processCpuSeconds();
    const auto wallStart = Clock::now();
    f.frames = loop.runFor(span);
    f.wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    f.cpu = processCpuSeconds() - cpuStart;
    watching = false;
    watcher.join();
    f.sections.clear();
    appState.mainProfiler->report([&](const std::string& name, int, double mean, double, double) { f.sections[name] = mean; });
    double average = 0, minimum = 0, maximum = 0;
    appState.mainProfiler->frameStats(average, minimum, maximum);
    f.frameSeconds = average;
    appState.mainProfiler->sectionStats(foundationState.mainLoopSections.empireTicks, average, minimum, maximum);
    f.empireSeconds = average;
    appState.mainProfiler->sectionStats(foundationState.mainLoopSections.galaxyUpdate, average, minimum, maximum);
    f.stepSeconds = average;
    f.empireCpuSeconds = clockingProfiler->empireCpu;
    f.waitTotal = clockingProfiler->waitTotal;
    f.waitMax = clockingProfiler->waitMax;
    f.cappedGameSeconds = clockingProfiler->cappedGameSeconds;
    f.frameGapMax = clockingProfiler->frameGapMax;
    f.steps = clockingProfiler->steps;
    f.passes = double(first.passCount.load() - passesBefore);
    f.gameSeconds = currentGameTime() - gameStart;
    return f;
}

// `speed`: the speed the figures were played at (the game speed itself is back at 1 by now).
void reportFigures(benchmark::State& state, const PlayFigures& f, const ShipCounts& ships, bool hosting, double speed)
{
    const double frames = f.frames ? double(f.frames) : 1;
    state.counters["frames"] = f.frames;
    state.counters["main_sim_us"] = f.empireSeconds * 1e6;
    state.counters["main_sim_cpu_us"] = f.empireCpuSeconds / frames * 1e6;
    state.counters["main_sim_cpu_ms_per_game_s"] = f.gameSeconds > 0 ? f.empireCpuSeconds / f.gameSeconds * 1e3 : 0;
    state.counters["frame_us"] = f.frameSeconds * 1e6;
    state.counters["hosting_wait_us"] = hosting ? f.waitTotal / frames * 1e6 : 0;
    state.counters["hosting_wait_max_ms"] = hosting ? f.waitMax * 1e3 : 0;
    state.counters["galaxy_step_ms"] = f.stepSeconds * 1e3;
    state.counters["realtime_kept"] = f.wall > 0 && speed > 0 ? f.coveredSeconds / (f.wall * speed) : 0;
    state.counters["rate_kept"] = f.coveredSeconds > 0 ? f.onTimeSeconds / f.coveredSeconds : 0;
    state.counters["game_seconds"] = f.gameSeconds;
    state.counters["game_seconds_lost"] = std::max(0.0, f.wall * speed - f.gameSeconds);
    state.counters["capped_game_seconds"] = f.cappedGameSeconds;
    state.counters["frame_gap_max_ms"] = f.frameGapMax * 1e3;
    state.counters["pass_interval"] = f.passes ? f.gameSeconds / f.passes : 0;
    state.counters["pass_gap_max"] = f.longestGap;
    const double ticks = f.passes * ships.inSystems + double(f.steps) * ships.inDeepSpace;
    state.counters["ship_ticks_per_s_per_core"] = f.cpu > 0 ? ticks / f.cpu : 0;
    state.counters["cpu_cores"] = f.wall > 0 ? f.cpu / f.wall : 0;
    state.counters["ships_in_systems"] = ships.inSystems;
    state.counters["ships_in_deep_space"] = ships.inDeepSpace;
    state.counters["fleets"] = realGame.fleets;
    state.counters["ship_tick_hook"] = hasShipTickHook() ? 1 : 0;
    state.counters["peak_MiB"] = peakMiB();
    for (const auto& [name, mean] : f.sections)
        state.counters[name + " us"] = mean * 1e6;
}

void BM_LateGame(benchmark::State& state)
{
    if (!makeRealGame()) {
        state.SkipWithError("the default game of 1,000 systems or its ships could not be made");
        return;
    }
    const bool hosting = state.range(0) != 0;
    appState.gameSpeedFactor.store(double(state.range(1)));
    auto loop = std::make_unique<BenchFrameLoop>();
    loop->loop.role = {hosting, false, hosting};
    clockingProfiler->workers = &loop->workers;
    PlayFigures f;
    ShipCounts ships;
    for (auto _ : state) {
        play(*loop, std::chrono::milliseconds(1000)); // settle: the speed is held for the first frame, pools fill
        ships = countShips(*universeState.currentGalaxy);
        f = play(*loop, std::chrono::milliseconds(3000));
        state.SetIterationTime(f.wall);
    }
    clockingProfiler->workers = nullptr;
    loop.reset();
    appState.gameSpeedFactor.store(1.0);
    reportFigures(state, f, ships, hosting, double(state.range(1)));
}
BENCHMARK(BM_LateGame)
    ->ArgsProduct({{0, 1}, {1, 10}})
    ->ArgNames({"hosting", "speed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- Bare objects ----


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
    universeState.galaxyTearingDown.store(false);
    clearObjectRegistry();
}


// Game time races ahead: every pass is due as soon as the last one ends.
void BM_WorkerThroughput(benchmark::State& state)
{
    dropRealGame();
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
    dropRealGame();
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
    dropRealGame();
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
    // The links settle as a game's would before the moves are timed.
    for (int round = 0; round < 3; ++round)
        for (generic_object* ship : ships)
            ship->renewNeighbourLinks();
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

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The real game's processing threads go on ticking its systems until its galaxy is killed: ended here, before
    // the process's static data (the registries, the script engines) is destroyed under a pass still running.
    dropRealGame();
    benchmark::Shutdown();
    return 0;
}
