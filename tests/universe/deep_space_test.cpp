// Deep space in cells: which cell guards an object, moves between cells, arrivals in systems through the cells'
// lists, one tick per galaxy tick with the workers helping, and positions that are not numbers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/support/test_thread.h"
#include "tests/universe/tree_checks.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_lock_guard.h"
#include "universe/universe_state.h"

using namespace qvtest;
using namespace std::chrono_literals;

namespace {

class DeepSpace : public UniverseTest {
protected:
    // One galaxy tick at the game time `seconds`, as the galaxy worker makes it.
    void tickAt(objGalaxy& g, double seconds)
    {
        setGameTime(seconds);
        g.tick(1.f);
    }

    // Runs `body` on a thread with its own per-thread data.
    static void onAnotherThread(const std::function<void()>& body)
    {
        qvtest::TestThread other([&] {
            initThreadData();
            body();
            freeThreadData();
        });
        other.join();
    }
};

TEST_F(DeepSpace, AnObjectIsGuardedByTheCellOfItsPosition)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    g.finishSetup(false);
    CountingObject* drifter = addObject(&g, {4000, 0, -7000});
    DeepSpaceCell* cell = drifter->getDeepSpaceCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->key(), deepSpaceCellKey(drifter->position));
    EXPECT_EQ(drifter->enclosingSystem(), cell) << "the lock protocol names the cell, not the galaxy";
    EXPECT_EQ(getEnclosingSystem(drifter), &g) << "scripts still see the galaxy around it";

    drifter->lock();
    bool taken = true;
    onAnotherThread([&] { taken = tryLockSystem(cell); });
    EXPECT_FALSE(taken) << "locking the object holds its cell";
    bool galaxyFree = false;
    onAnotherThread([&] {
        galaxyFree = tryLockSystem(&g);
        if (galaxyFree)
            unlockSystem(&g);
    });
    EXPECT_TRUE(galaxyFree) << "and leaves the galaxy's own lock to others";
    drifter->unlock();
}

// A guard on an object in deep space takes its cell's lock and gives that one back: giving back the galaxy's instead
// left the cell locked for ever (every thread that ticked or locked it hung) and freed the galaxy under its holder.
TEST_F(DeepSpace, AnObjectGuardInDeepSpaceGivesItsCellBack)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    g.finishSetup(false);
    CountingObject* drifter = addObject(&g, {4000, 0, -7000});
    DeepSpaceCell* cell = drifter->getDeepSpaceCell();
    ASSERT_NE(cell, nullptr);
    lockSystem(&g, false);
    {
        ObjectLockGuard hold(*drifter);
        EXPECT_TRUE(cell->SystemLockable::lock.heldByCurrentThread());
    }
    EXPECT_FALSE(cell->SystemLockable::lock.heldByCurrentThread()) << "the guard kept the cell";
    EXPECT_EQ(g.SystemLockable::lock.depthOfCurrentThread(), 1) << "the guard gave back the galaxy's lock";
    unlockSystem(&g);
    bool taken = false;
    onAnotherThread([&] {
        taken = tryLockSystem(cell);
        if (taken)
            unlockSystem(cell);
    });
    EXPECT_TRUE(taken) << "the cell stayed locked after the guard";
}

// A ship that crosses into another cell moves there with its links handed back, and the cells still count every
// object once; it is ticked once per galaxy tick whichever cell ticks it.
TEST_F(DeepSpace, ShipsCrossingCellsMoveWithTheirLinksAndTickOncePerGalaxyTick)
{
    objGalaxy& g = makeGalaxy({{-50000, 0, -50000}});
    g.finishSetup(false);
    std::vector<CountingObject*> ships;
    for (int i = 0; i < 60; ++i) {
        // Across a cell border at x = 0, half flying one way and half the other.
        const float x = (i % 2 ? -1.f : 1.f) * float(10 + i);
        ships.push_back(addObject(&g, {x, 0, float(i % 5) * 30.f}, std::make_unique<DriftMover>()));
        ships.back()->velocity.set(i % 2 ? 400.f : -400.f, 0, 0);
    }
    startSystemProcessing(g, 3); // free workers help with the cells
    for (int frame = 1; frame <= 8; ++frame)
        tickAt(g, frame * 0.25);
    std::set<const DeepSpaceCell*> cells;
    for (CountingObject* ship : ships) {
        EXPECT_EQ(ship->ticks.load(), 8) << "ship " << ship->getUID();
        EXPECT_EQ(ship->getDeepSpaceCell()->key(), deepSpaceCellKey(ship->position)) << "ship " << ship->getUID();
        cells.insert(ship->getDeepSpaceCell());
    }
    EXPECT_GE(cells.size(), 2u) << "the ships spread over the cells they flew into";
    pauseSystemProcessing(g);
    expectConsistentTree(g);
    for (CountingObject* ship : ships)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ship->getNeighbour(i)->getDeepSpaceCell(), ship->getDeepSpaceCell()) << "links stay in a cell";
    resumeSystemProcessing(g);
}

// Objects up to the reach of the cells' lists find a system through them; larger ones ask the quad tree (this one
// passes the system in a row of cells whose lists do not name it); a system made after set-up is in the lists at once.
TEST_F(DeepSpace, ShipsEnterSystemsTheCellsListOrTheTreeNames)
{
    struct Case {
        const char* what;
        float radius, offset;
        bool systemMadeLater;
    };
    const Case cases[] = {{"a small ship", 5.f, 0.f, false},
                          {"a ship wider than the lists reach", 3000.f, 2800.f, false},
                          {"a small ship and a system made after set-up", 5.f, 0.f, true}};
    for (const Case& c : cases) {
        // In the middle of a cell: its sphere and the lists' reach stay inside that cell.
        objGalaxy& g = makeGalaxy({{1250, 0, 1250}});
        g.finishSetup(false);
        solarSystem* target = g.getSystem(0);
        if (c.systemMadeLater)
            target = g.createSystem([](objGalaxy& owner) {
                auto* system = new solarSystem();
                system->position.set(21250, 0, 21250);
                system->setParent(&owner);
                return system;
            });
        const irr::core::vector3df centre = target->position;
        CountingObject* ship =
            addObject(&g, centre + irr::core::vector3df(6000, 0, c.offset), std::make_unique<DriftMover>());
        ship->radius = c.radius;
        ship->velocity.set(-2000, 0, 0);
        for (int frame = 1; frame <= 6 && ship->getParent() == &g; ++frame)
            tickAt(g, frame * 1.0);
        EXPECT_EQ(ship->getParent(), target) << c.what;
        EXPECT_EQ(ship->getDeepSpaceCell(), nullptr) << c.what << ": a system's child is in no cell";
        EXPECT_EQ(g.deepSpace().objectCount(), 0u) << c.what;
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
        setGameTime(0);
    }
}

// A client's replica drifts on from its host's last record: it neither enters the system it reaches nor leaves the
// one it is in, the host's next record names its parent.
TEST_F(DeepSpace, AReplicaEntersAndLeavesSystemsOnlyByItsHostsRecords)
{
    struct ReplicaDrift : DriftMover {
        bool followsHost() const override { return true; }
    };
    objGalaxy& g = makeGalaxy({{1250, 0, 1250}});
    g.finishSetup(false);
    solarSystem* system = g.getSystem(0);
    CountingObject* arriving =
        addObject(&g, system->position + irr::core::vector3df(6000, 0, 0), std::make_unique<ReplicaDrift>());
    CountingObject* leaving = addObject(system, {}, std::make_unique<ReplicaDrift>());
    arriving->velocity.set(-2000, 0, 0);
    leaving->velocity.set(0, 0, 4000);
    for (int frame = 1; frame <= 3; ++frame) { // the arriving one reaches the system's centre
        tickAt(g, frame * 1.0);
        system->tick(1.f);
    }
    EXPECT_EQ(arriving->getParent(), &g);
    EXPECT_LT(arriving->position.getDistanceFrom(system->position), 1000.f) << "it flew into the system's sphere";
    EXPECT_EQ(leaving->getParent(), system);
    EXPECT_GT(leaving->position.getLength(), system->radius) << "it flew out of the system's sphere";
}

// Positions come from saves and the network: ones that are not numbers, or far beyond any galaxy, must land in
// some cell and tick without harm.
TEST_F(DeepSpace, PositionsBeyondRangeOrNotNumbersFallIntoTheOutermostCells)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const irr::core::vector3df places[] = {{nan, 0, nan}, {inf, 0, -inf}, {3e38f, 0, -3e38f}, {-1e12f, nan, 1e12f}};
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    g.finishSetup(false);
    std::vector<CountingObject*> strays;
    for (const irr::core::vector3df& at : places) {
        strays.push_back(addObject(&g, at, std::make_unique<DriftMover>()));
        strays.back()->velocity.set(1, 0, 1);
        ASSERT_NE(strays.back()->getDeepSpaceCell(), nullptr);
    }
    EXPECT_EQ(deepSpaceCellKey({inf, 0, 0}), deepSpaceCellKey({3e38f, 0, 0})) << "the outermost column";
    for (int frame = 1; frame <= 3; ++frame)
        tickAt(g, frame * 0.5);
    for (CountingObject* stray : strays)
        EXPECT_EQ(stray->ticks.load(), 3);
    expectConsistentTree(g);
}

// A tick that throws gives the cell's lock back and leaves the thread's home as it was, so that threads waiting for
// the cell go on instead of hanging behind a lock nobody will give back.
TEST_F(DeepSpace, ACellWhoseTickThrowsIsUnlocked)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    g.finishSetup(false);
    CountingObject* drifter = addObject(&g, {4000, 0, -7000});
    DeepSpaceCell* cell = drifter->getDeepSpaceCell();
    ASSERT_NE(cell, nullptr);
    drifter->onTick = [](CountingObject&, float) { throw std::runtime_error("tick failed"); };
    EXPECT_THROW(cell->tick(g, 1.f, 7), std::runtime_error);
    drifter->onTick = nullptr;
    EXPECT_EQ(threadData().homeSystem, nullptr);
    bool taken = false;
    qvtest::TestThread other([cell, &taken] {
        initThreadData();
        taken = tryLockSystem(cell);
        if (taken)
            unlockSystem(cell);
        freeThreadData();
    });
    other.join();
    EXPECT_TRUE(taken) << "the cell stayed locked after the failed tick";
}

// Every free worker takes cells of the galaxy's tick; the tick returns only when all of deep space is done.
TEST_F(DeepSpace, FreeWorkersTickCellsOfTheGalaxysTick)
{
    objGalaxy& g = makeGalaxy({{-90000, 0, 0}, {90000, 0, 0}});
    g.finishSetup(false);
    std::mutex lock;
    std::set<std::thread::id> tickers;
    std::vector<CountingObject*> ships;
    for (int cell = 0; cell < 24; ++cell) {
        for (int k = 0; k < 4; ++k) {
            ships.push_back(addObject(&g, {float(cell) * deepSpaceCellSize + 10.f * float(k), 0, 100}));
            ships.back()->onTick = [&](CountingObject&, float) {
                std::this_thread::sleep_for(1ms);
                std::lock_guard<std::mutex> hold(lock);
                tickers.insert(std::this_thread::get_id());
            };
        }
    }
    startSystemProcessing(g, 4);
    tickAt(g, 0.5);
    for (CountingObject* ship : ships)
        EXPECT_EQ(ship->ticks.load(), 1) << "done when the galaxy's tick returns";
    EXPECT_GE(tickers.size(), 2u) << "the cells were shared among threads";
}

} // namespace
