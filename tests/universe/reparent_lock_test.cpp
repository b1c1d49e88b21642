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

class ReparentLock : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        objGalaxy& g = makeGalaxy({{0, 0, 0}, {5000, 0, 0}, {10000, 0, 0}}, 400.f);
        g.finishSetup(false);
        from = g.getSystem(0);
        into = g.getSystem(1);
        other = g.getSystem(2);
        for (int i = 0; i < 5; ++i)
            ships.push_back(addObject(i < 3 ? from : into, {float(i) * 30.f, 0, 0}));
        ship = ships[0];
        for (CountingObject* held : ships)
            held->addRef(); // readable after a destruction, until the end
    }

    void TearDown() override
    {
        killGalaxyThenRelease(galaxy, ships);
        UniverseTest::TearDown();
    }

    // The processing worker that ticks `from`: holding it as its home system, it moves the ship into `into`.
    TestThread startMove()
    {
        return TestThread([this] {
            initThreadData();
            from->SystemLockable::lock.lock();
            {
                const HomeSystemHold hold(*from, nullptr);
                ship->setParent(into);
            }
            freeThreadData();
        });
    }

    // Another thread holds `into` until `release` is set, then does `act` under it and lets go.
    template <class Act>
    TestThread holdInto(std::atomic<bool>& held, std::atomic<bool>& release, Act act)
    {
        return TestThread([this, &held, &release, act] {
            initThreadData();
            lockSystem(into, false);
            held = true;
            if (waitUntil([&] { return release.load(); }))
                act();
            unlockSystem(into);
            freeThreadData();
        });
    }

    solarSystem* from = nullptr;
    solarSystem* into = nullptr;
    solarSystem* other = nullptr;
    std::vector<CountingObject*> ships;
    CountingObject* ship = nullptr;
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
