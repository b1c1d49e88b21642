// A ship that leaves its system while another thread holds the system it enters: the processing thread that moves
// it gives its own system's lock up while it waits, and the ship must not be left to whoever takes that lock, nor
// lost when the holder of the new system's lock moves it on first. Each step is forced in order: the waits are on
// the lock's waiter count and on the threads, with deadlines. Built to run under the thread sanitizer too.
#include <algorithm>
#include <atomic>

#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/tree_checks.h"
#include "tests/universe/universe_fixture.h"
#include "universe/internal/home_system_hold.h"
#include "universe/object_lock_guard.h"

using namespace qvtest;

namespace {

bool isChildOf(const generic_object* parent, const generic_object* object)
{
    if (!parent)
        return false;
    const auto& children = parent->getChildren();
    return std::find(children.begin(), children.end(), object) != children.end();
}

// A processing thread that holds `home` as its home system while it does `work`.
template <class Work>
TestThread workAsHome(SystemLockable* home, Work work)
{
    return TestThread([home, work] {
        initThreadData();
        home->lock.lock();
        {
            const HomeSystemHold hold(*home, nullptr);
            work();
        }
        freeThreadData();
    });
}

// Another thread that holds `lockable` until `release` is set, then does `act` under it and lets go.
template <class Act>
TestThread holdUntilReleased(SystemLockable* lockable, std::atomic<bool>& held, std::atomic<bool>& release, Act act)
{
    return TestThread([lockable, &held, &release, act] {
        initThreadData();
        lockSystem(lockable, false);
        held = true;
        if (waitUntil([&] { return release.load(); }))
            act();
        unlockSystem(lockable);
        freeThreadData();
    });
}

// Three systems in a row, 5,000 apart; the ships kept are readable after a destruction, until the end.
class ThreeSystemsTest : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        objGalaxy& g = makeGalaxy({{0, 0, 0}, {5000, 0, 0}, {10000, 0, 0}}, 400.f);
        g.finishSetup(false);
        from = g.getSystem(0);
        into = g.getSystem(1);
        other = g.getSystem(2);
    }

    void TearDown() override
    {
        killGalaxyThenRelease(galaxy, ships);
        UniverseTest::TearDown();
    }

    CountingObject* keep(CountingObject* object)
    {
        object->addRef();
        ships.push_back(object);
        return object;
    }

    solarSystem* from = nullptr;
    solarSystem* into = nullptr;
    solarSystem* other = nullptr;
    std::vector<CountingObject*> ships;
    CountingObject* ship = nullptr;
};

class ReparentLock : public ThreeSystemsTest {
protected:
    void SetUp() override
    {
        ThreeSystemsTest::SetUp();
        for (int i = 0; i < 5; ++i)
            keep(addObject(i < 3 ? from : into, {float(i) * 30.f, 0, 0}));
        ship = ships[0];
    }

    // The processing worker that ticks `from`: holding it as its home system, it moves the ship into `into`.
    TestThread startMove()
    {
        return workAsHome(from, [this] { ship->setParent(into); });
    }

    // Another thread holds `into` until `release` is set, then does `act` under it and lets go.
    template <class Act>
    TestThread holdInto(std::atomic<bool>& held, std::atomic<bool>& release, Act act)
    {
        return holdUntilReleased(into, held, release, act);
    }
};

TEST_F(ReparentLock, WhileTheMoveWaitsForTheNewSystemNobodyTakesTheShipThroughTheOldOne)
{
    std::atomic<bool> held{false}, release{false};
    TestThread holder = holdInto(held, release, [] {});
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    TestThread mover = startMove();
    ASSERT_TRUE(waitUntil([&] { return into->lockWaiters.load() > 0; })) << "the move waits for the new system";

    // The old system's lock is free now (the mover gave its home up to wait); the ship is not that lock's any more.
    const bool taken = ship->tryLock();
    EXPECT_FALSE(taken) << "the ship's lock is the new system's, held by another thread";
    if (taken) {
        EXPECT_TRUE(isChildOf(ship->getParent(), ship)) << "a holder of the ship's lock finds it half moved";
        ship->unlock();
    }

    release = true;
    holder.join();
    mover.join();
    EXPECT_EQ(ship->getParent(), into);
    EXPECT_TRUE(isChildOf(into, ship));
    EXPECT_FALSE(isChildOf(from, ship));
    EXPECT_EQ(ship->getPosition(), irr::core::vector3df(0, 0, 0)) << "the same place in the galaxy";
    expectConsistentTree(*galaxy);
}

// The thread that holds the new system's lock finds the ship there (its parent already says so) and acts on it
// before the waiting move has put it among the children: the move then leaves it where that thread put it.
TEST_F(ReparentLock, TheHolderOfTheNewSystemMayMoveOrDestroyTheArrivingShipFirst)
{
    struct Case {
        const char* what;
        int act; // 0 moves it on to a third system, 1 into deep space, 2 destroys it, 3 only reads and lets go
    };
    const Case cases[] = {{"moved on to another system", 0},
                          {"moved into deep space", 1},
                          {"destroyed", 2},
                          {"left alone", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (ship->getParent() != from) {
            ship = addObject(from, {0, 0, 0});
            ship->addRef();
            ships.push_back(ship);
        }
        std::atomic<bool> held{false}, release{false};
        generic_object* seenParent = nullptr;
        TestThread holder = holdInto(held, release, [&] {
            const ObjectLockGuard hold(*ship);
            seenParent = ship->getParent();
            if (c.act == 0)
                ship->setParent(other);
            else if (c.act == 1)
                ship->setParent(galaxy);
            else if (c.act == 2)
                ship->kill(true);
        });
        ASSERT_TRUE(waitUntil([&] { return held.load(); }));
        TestThread mover = startMove();
        ASSERT_TRUE(waitUntil([&] { return into->lockWaiters.load() > 0; })) << "the move waits for the new system";
        release = true;
        holder.join();
        mover.join();

        EXPECT_EQ(seenParent, into) << "the holder found the ship already handed to the new system";
        generic_object* const expected = c.act == 0 ? other : c.act == 1 ? galaxy : c.act == 2 ? nullptr : into;
        EXPECT_EQ(ship->getParent(), expected);
        for (generic_object* place : {static_cast<generic_object*>(from), static_cast<generic_object*>(into),
                                      static_cast<generic_object*>(other), static_cast<generic_object*>(galaxy)})
            EXPECT_EQ(isChildOf(place, ship), place == expected) << "among the children of its parent only";
        expectConsistentTree(*galaxy);
    }
}

} // namespace

namespace {

// A ship that leaves deep space for a system. The cell's ticking thread moves it; the galaxy's lock, which the move
// needs for the galaxy's children and the statistics, and the tree query before it, is held by another thread, and
// waiting for it the cell's thread gives the cell's lock up. The ship must then not be left to whoever takes the
// cell, and whatever the holder of the lock the ship is handed to does to it first is kept.
class DeepSpaceReparentLock : public ThreeSystemsTest {
protected:
    void SetUp() override
    {
        ThreeSystemsTest::SetUp();
        for (int i = 0; i < 3; ++i)
            keep(addObject(galaxy, {5650.f + float(i) * 40.f, 0, 0})); // cell mates, outside the system
    }

    // A ship in deep space within reach of `into`, a member of its cell (one galaxy tick has taken it in), with links.
    void placeShip()
    {
        ship = keep(addObject(galaxy, shipAt));
        setGameTime(currentGameTime() + 0.1);
        galaxy->tick(1.f);
        ASSERT_EQ(ship->getParent(), galaxy);
        cell = ship->getDeepSpaceCell();
        ASSERT_NE(cell, nullptr);
    }

    // The thread that ticks the ship's cell, holding it as its home: it moves the ship into `into`, by the galaxy's
    // own release (the tree query first) or directly.
    TestThread startMove(bool throughRelease)
    {
        return workAsHome(cell, [this, throughRelease] {
            if (throughRelease)
                released = galaxy->releaseChild(ship);
            else
                ship->setParent(into);
        });
    }

    // Another thread holds the galaxy's lock until `release` is set, then does `act` under it and lets go.
    template <class Act>
    TestThread holdGalaxy(std::atomic<bool>& held, std::atomic<bool>& release, Act act)
    {
        return holdUntilReleased(galaxy, held, release, act);
    }

    const irr::core::vector3df shipAt{5300, 0, 0};
    DeepSpaceCell* cell = nullptr;
    std::atomic<bool> released{false};
};

TEST_F(DeepSpaceReparentLock, WhileTheMoveWaitsForTheGalaxyNobodyTakesTheShipThroughItsCell)
{
    placeShip();
    std::atomic<bool> held{false}, release{false};
    TestThread holder = holdGalaxy(held, release, [] {});
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    TestThread mover = startMove(false);
    ASSERT_TRUE(waitUntil([&] { return galaxy->lockWaiters.load() > 0; })) << "the move waits for the galaxy";

    // The cell's lock is free now (the mover gave its home up to wait); the ship is not that lock's any more.
    EXPECT_TRUE(tryLockSystem(cell)) << "the mover gave the cell up while it waits";
    unlockSystem(cell);
    const bool taken = ship->tryLock();
    EXPECT_FALSE(taken) << "the ship's lock is the galaxy's, held by another thread";
    if (taken)
        ship->unlock();

    release = true;
    holder.join();
    mover.join();
    EXPECT_EQ(ship->getParent(), into);
    EXPECT_TRUE(isChildOf(into, ship));
    EXPECT_FALSE(isChildOf(galaxy, ship));
    EXPECT_EQ(ship->getPosition(), shipAt) << "the same place in the galaxy";
    expectConsistentTree(*galaxy);
}

// Whoever holds the ship's lock while the move waits for the galaxy's (the galaxy's lock itself once the move has
// taken the ship out of its cell, the cell's during the tree query) may act on it first: the move then leaves the
// ship as that thread left it, in the tree and in the place it gave it.
TEST_F(DeepSpaceReparentLock, TheHolderOfTheShipsLockMayActOnItBeforeTheMove)
{
    enum Act { moveToOther, destroy, push, leaveAlone };
    enum Place { inInto, inOther, inDeepSpace, nowhere };
    struct Case {
        const char* what;
        bool throughRelease;
        Act act;
        Place expected;
    };
    const irr::core::vector3df pushedTo{6400, 0, 300}; // same cell, out of the system's reach
    const Case cases[] = {
        {"move: moved on to another system", false, moveToOther, inOther},
        {"move: destroyed", false, destroy, nowhere},
        {"move: pushed elsewhere", false, push, inInto},
        {"move: left alone", false, leaveAlone, inInto},
        {"release: moved on to another system", true, moveToOther, inOther},
        {"release: destroyed", true, destroy, nowhere},
        {"release: pushed out of reach", true, push, inDeepSpace},
        {"release: left alone", true, leaveAlone, inInto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeShip();
        std::atomic<bool> held{false}, release{false};
        DeepSpaceCell* lockedThrough = cell;
        TestThread holder = holdGalaxy(held, release, [&] {
            const ObjectLockGuard hold(*ship);
            lockedThrough = ship->getDeepSpaceCell();
            if (c.act == moveToOther)
                ship->setParent(other);
            else if (c.act == destroy)
                ship->kill(true);
            else if (c.act == push)
                ship->position = pushedTo;
        });
        ASSERT_TRUE(waitUntil([&] { return held.load(); }));
        TestThread mover = startMove(c.throughRelease);
        ASSERT_TRUE(waitUntil([&] { return galaxy->lockWaiters.load() > 0; })) << "the move waits for the galaxy";
        release = true;
        holder.join();
        mover.join();

        if (!c.throughRelease) {
            EXPECT_EQ(lockedThrough, nullptr) << "the holder found the ship out of its cell, the galaxy's own";
        }
        generic_object* const places[] = {into, other, galaxy, nullptr};
        generic_object* const expected = places[c.expected];
        EXPECT_EQ(ship->getParent(), expected);
        if (c.throughRelease) {
            EXPECT_EQ(released.load(), expected == into) << "the release says whether it moved the ship";
        }
        for (generic_object* place : {static_cast<generic_object*>(into), static_cast<generic_object*>(other),
                                      static_cast<generic_object*>(galaxy)})
            EXPECT_EQ(isChildOf(place, ship), place == expected) << "among the children of its parent only";
        if (c.act == push && expected) {
            EXPECT_EQ(ship->getPosition(), pushedTo) << "where the holder put it";
        }
        expectConsistentTree(*galaxy);
    }
}

} // namespace
