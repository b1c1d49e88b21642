// The unit AI's queue: where each operation puts an order, which orders a tick runs, a fleet member's place check,
// and the rating of targets.
#include <gtest/gtest.h>

#include <atomic>

#include "foundation/thread_data.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_formation.h"
#include "orders/kinds/move_order.h"
#include "orders/internal/unit_ai_forwarder.h"
#include "universe/replicas.h"
#include "tests/orders/orders_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/ticking_system.h"
#include "universe/mobile_mover.h"

using namespace qvtest;

namespace {

// Drives one ship's UnitAI by hand and checks its queue, its ticks, its place in a fleet and its
// rating of targets. Scripted orders return a chosen step result, so a test can fill the queue,
// call tick directly and read from step counts and order types how far the walk came. FleetPlaces
// adds a leader whose FleetAI has the ship as a member. Where a test needs a second thread, that
// thread calls initThreadData before it touches the handler and freeThreadData at its end.
class UnitQueue : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        unit = ship({0, 0, 0}, us);
    }
    UnitAI& ai() { return aiOf(unit); }

    // An idle, non-passive order of the type; automation ones are passive as automation is.
    ScriptedOrder* give(unsigned type, bool automation = false, bool front = false)
    {
        // The two flags are passive and then automation, so one argument sets both here.
        auto order = std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, automation, automation, type);
        // Taken before the move, because the queue owns the order afterwards; the pointer can be
        // dereferenced only while the order is still queued.
        ScriptedOrder* raw = order.get();
        if (front)
            ai().setOrder(std::move(order), false);
        else
            ai().appendOrder(std::move(order));
        return raw;
    }
    // The queue's kinds, front first.
    std::vector<unsigned> types()
    {
        std::vector<unsigned> list;
        for (unsigned i = 0; i < ai().getOrderCount(); ++i)
            list.push_back(ai().getOrder(i)->getType());
        return list;
    }

    objHulled* unit = nullptr;
};

using Types = std::vector<unsigned>;

TEST_F(UnitQueue, SettingWithClearKeepsTheAutomationBehindTheNewOrder)
{
    // The queue becomes {1, 19, 2, 20} with the automation orders interleaved; setting 7 with
    // clear drops 1 and 2 and keeps 19 before 20.
    give(1), give(19, true), give(2), give(20, true);
    ai().setOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 7), true);
    EXPECT_EQ(types(), (Types{7, 19, 20}));
    ai().setOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 3), false);
    EXPECT_EQ(types(), (Types{3, 7, 19, 20})) << "without clear the order goes in front of everything";
}

TEST_F(UnitQueue, InsertionsFindTheirPlaces)
{
    give(1);
    give(2);
    ai().insertBeforeAutomation(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 5));
    EXPECT_EQ(types(), (Types{1, 2, 5})) << "with no automation it appends";
    // With 19 at the back there is now an automation order to stop at, so 6 lands between 5 and 19
    // instead of at the end.
    give(19, true);
    ai().insertBeforeAutomation(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 6));
    EXPECT_EQ(types(), (Types{1, 2, 5, 6, 19}));
    // Index 1 holds the order of type 2, so 8 goes between 1 and 2.
    ai().insertOrderBefore(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 8), ai().getOrder(1));
    EXPECT_EQ(types(), (Types{1, 8, 2, 5, 6, 19}));
    // Lives on the stack and is never queued; it serves only as a position that the search cannot
    // find.
    ScriptedOrder stranger({0});
    ai().insertOrderBefore(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 9), &stranger);
    EXPECT_EQ(types(), (Types{1, 8, 2, 5, 6, 19, 9})) << "before an order that is not queued: at the back";
}

TEST_F(UnitQueue, RemovalsAndQueriesRespectAutomation)
{
    // The queue is {4, 4, 1, 20}, where the second 4 and the 20 are automation. The flag of the
    // calls below says whether automation orders count too: removing type 4 without it takes the
    // first 4, with it the other one as well.
    ScriptedOrder* first = give(4);
    give(4, true);
    give(1);
    ScriptedOrder* automation = give(20, true);
    EXPECT_TRUE(ai().hasOrderAfter(first, false));
    EXPECT_FALSE(ai().hasOrderAfter(automation, true)) << "nothing after the last order";
    ai().removeOrdersOfType(4, false);
    EXPECT_EQ(types(), (Types{4, 1, 20})) << "the automation order of that kind stays";
    ai().removeOrdersOfType(4, true);
    EXPECT_EQ(types(), (Types{1, 20}));
    EXPECT_FALSE(ai().hasOrderAfter(ai().getOrder(0), false)) << "only automation follows";
    EXPECT_TRUE(ai().hasOrderAfter(ai().getOrder(0), true));
    EXPECT_FALSE(ai().hasOrderAfter(first, true)) << "an order that is gone has nothing after it";
    // Two orders are left, so index 5 lies past the end, and so does index 2 for getOrder below.
    ai().removeOrderAt(5);
    EXPECT_EQ(ai().getOrderCount(), 2u) << "past the end nothing happens";
    EXPECT_EQ(ai().getOrder(2), nullptr);
    ai().clearOrders(false);
    EXPECT_EQ(types(), (Types{20}));
    ai().clearOrders(true);
    EXPECT_EQ(ai().getOrderCount(), 0u);
}

TEST_F(UnitQueue, WaypointsFollowTheOrdersThatLeadSomewhere)
{
    // Moved off the origin so that the fallback position differs from a zero vector.
    unit->position.set(5, 0, 0);
    const irr::core::vector3df at = unit->getPosition();
    EXPECT_EQ(ai().getFinalDestination(), at) << "no destination: where the unit is";
    ai().appendOrder(std::make_unique<move_order>(irr::core::vector3df(100, 0, 0), 1));
    // This order has no destination and sits between the two moves. Waypoint 1 is still the second
    // move, so the index counts orders that lead somewhere and not queue positions; index 2 runs
    // out of them and falls back to the unit's position.
    give(7);
    ai().appendOrder(std::make_unique<move_order>(irr::core::vector3df(0, 0, 300), 1));
    EXPECT_EQ(ai().getWaypoint(0), irr::core::vector3df(100, 0, 0));
    EXPECT_EQ(ai().getWaypoint(1), irr::core::vector3df(0, 0, 300));
    EXPECT_EQ(ai().getWaypoint(2), at);
    EXPECT_EQ(ai().getFinalDestination(), irr::core::vector3df(0, 0, 300));
}

// One run of a two-order queue: the first order returns firstResult, the second always reports
// that it works. secondSteps therefore tells whether the walk went past the first order within the
// same tick.
struct StepCase {
    const char* name;
    int firstResult;
    bool firstPassive;
    int firstSteps, secondSteps; // after one tick
    unsigned countAfter;
};

TEST_F(UnitQueue, ATickRunsThePassiveOrdersAndStopsAtTheFirstThatWorks)
{
    const StepCase cases[] = {
        {"idle and not passive blocks", orderIdle, false, 1, 0, 2},
        {"idle and passive lets the next run", orderIdle, true, 1, 1, 2},
        {"working stops", orderWorking, true, 1, 0, 2},
        {"done removes only itself", orderDone, true, 1, 0, 1},
        {"deferred stops", orderDeferred, true, 1, 0, 2},
        {"moved stops", orderMoved, true, 1, 0, 2},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one unit, so what the previous case left in the queue has to go first.
        ai().clearOrders(true);
        auto first = std::make_unique<ScriptedOrder>(std::vector<int>{c.firstResult}, c.firstPassive);
        auto second = std::make_unique<ScriptedOrder>(std::vector<int>{orderWorking});
        ScriptedOrder* a = first.get();
        ScriptedOrder* b = second.get();
        ai().appendOrder(std::move(first));
        ai().appendOrder(std::move(second));
        ai().tick(0.05f);
        // An order that is done was deleted by the tick, so its step count can no longer be read
        // through a.
        if (c.firstResult != orderDone) {
            EXPECT_EQ(a->steps, c.firstSteps);
        }
        EXPECT_EQ(b->steps, c.secondSteps);
        EXPECT_EQ(ai().getOrderCount(), c.countAfter);
        // Matters for the finished order alone: the first tick ended with its removal, leaving one
        // order, and this tick runs the second, whose count goes from 0 to 1.
        ai().tick(0.05f);
        if (c.firstResult == orderDone) {
            EXPECT_EQ(b->steps, 1) << "the next order runs in the next tick";
        }
    }
}

TEST_F(UnitQueue, AnOrderRemovedDuringItsOwnStepGoesAfterTheStep)
{
    bool deleted = false, behindRan = false;
    auto running = std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, true);
    running->deleted = &deleted;
    // The step empties the queue that is being walked, its own order included. The order must
    // outlive the call, since this lambda belongs to it, and the walk must not go on to the order
    // behind, which was cleared too.
    running->onStep = [&](generic_object*) {
        ai().clearOrders(false); // as docking does to the dock order that docks
        EXPECT_FALSE(deleted) << "not while its step runs";
    };
    ai().appendOrder(std::move(running));
    auto behind = std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle});
    behind->onStep = [&](generic_object*) { behindRan = true; };
    ai().appendOrder(std::move(behind));
    ai().tick(0.05f);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(behindRan);
    EXPECT_EQ(ai().getOrderCount(), 0u);
}

TEST_F(UnitQueue, AHandlerDroppedByItsObjectDuringAStepLivesToTheEndOfTheTick)
{
    bool deleted = false;
    auto order = std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, true);
    order->deleted = &deleted;
    order->onStep = [](generic_object* u) { u->setObjectAI(nullptr); };
    ai().appendOrder(std::move(order));
    // Kept in a pointer because the step takes the handler off the unit, after which ai() has
    // nothing to return. The handler is gone when tick returns, so only the flag and the unit are
    // looked at then.
    UnitAI* handler = &ai();
    handler->tick(0.05f);
    EXPECT_TRUE(deleted) << "the handler went once the tick was over, with its orders";
    EXPECT_EQ(unit->getAI(), nullptr);
}

TEST_F(UnitQueue, AStepThatDestroysItsUnitEndsTheWalk)
{
    // Without this reference the kill inside the step could free the unit while its own tick is
    // still running.
    unit->addRef(); // as the system's tick holds the child it ticks
    bool behindRan = false, deleted = false;
    auto destroying = std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, true);
    destroying->onStep = [](generic_object* u) { u->kill(true); };
    destroying->deleted = &deleted;
    auto behind = std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle});
    behind->onStep = [&](generic_object*) { behindRan = true; };
    ai().appendOrder(std::move(destroying));
    ai().appendOrder(std::move(behind));
    ai().tick(0.05f);
    EXPECT_FALSE(behindRan);
    EXPECT_TRUE(deleted) << "the destroyed unit's handler went at the end of the tick";
    // Gives back the reference taken at the start; the test does not touch the unit after this.
    releaseObject(unit);
}

TEST_F(UnitQueue, ShipsExecuteTheirOrdersAndReplicasForwardThem)
{
    const auto* handler = dynamic_cast<UnitAI*>(unit->getAI());
    ASSERT_TRUE(handler) << "a ship's handler is this library's unit AI";
    EXPECT_FALSE(dynamic_cast<const UnitAI_Forwarder*>(handler));
    EXPECT_EQ(handler->design, unit->getHull());
    // Built from the same design as the real ship, so the different handler comes from the class
    // of the object and not from its design.
    auto* replica = new sgHulled(unit->getHull());
    replica->setParent(system);
    EXPECT_TRUE(dynamic_cast<UnitAI_Forwarder*>(replica->getAI())) << "a replica's handler forwards";
}

// Puts the ship into a fleet of one member behind a leader at (50, 0, 0). The base SetUp has to
// run first because it makes the ship; the FleetAI is then built around the leader's existing
// handler before it takes that handler's place, and the formation is told to expect one member.
class FleetPlaces : public UnitQueue {
protected:
    void SetUp() override
    {
        UnitQueue::SetUp();
        leader = ship({50, 0, 0}, us);
        fleet = new FleetAI(&aiOf(leader));
        leader->setObjectAI(fleet);
        fleet->addMember(unit);
        ASSERT_EQ(ai().fleet, fleet);
        fleet->getFormationObject()->setMemberCount(1);
    }
    // Both parts are needed: the mover has to follow the leader and to do so at an offset, which
    // is what keeping a slot means here.
    bool placed() { return moverOf(unit).getTarget() == leader && moverOf(unit).getOffsetMode(); }

    objHulled* leader = nullptr;
    FleetAI* fleet = nullptr;
};

TEST_F(FleetPlaces, AnIdleMemberTakesItsPlaceAtMostEvery250Milliseconds)
{
    ai().tick(0.05f);
    EXPECT_TRUE(placed()) << "an empty queue still checks its place";
    // Sends the mover elsewhere, so that placed() turns true again only if another check has put
    // the ship back.
    moverOf(unit).setDestination(unit->getPosition());
    ai().tick(0.05f);
    EXPECT_FALSE(placed()) << "the next check waits for its 250 ms";
    // Makes the next check due at once, without waiting for real time to pass.
    ai().nextFleetCheck = 0;
    ai().tick(0.05f);
    EXPECT_TRUE(placed());
}

TEST_F(FleetPlaces, AWorkingMemberNeverChecksItsPlace)
{
    // The order is passive, yet it works, and working ends the walk before the end of the queue,
    // where the place check happens.
    ai().appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderWorking}, true));
    ai().tick(0.05f);
    EXPECT_FALSE(placed());
    ai().clearOrders(true);
    ai().appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, true));
    // Rules out the interval as a reason for a missing check, so the result depends on the order
    // alone.
    ai().nextFleetCheck = 0;
    ai().tick(0.05f);
    EXPECT_TRUE(placed()) << "an idle passive queue walks past its end";
}

// One target against the design's two windows. The weight starts at 1; a hit in an enabled window
// multiplies it by 4, so two hits give 16, while a miss leaves it alone or, if that window is
// required, makes it 0. A target without a "Damage" state skips the damage window even when it is
// required.
struct RateCase {
    const char* name;
    float targetRadius;
    bool scales, scalesRequired;
    bool damage, damageRequired;
    float damageValue; // of a maximum of 100; below 0: no "Damage" state
    float expected;
};

TEST_F(UnitQueue, TargetsAreRatedByTheDesignsWindows)
{
    const RateCase cases[] = {
        {"no windows", 10, false, false, false, false, -1, 1},
        {"radius 10 inside [50, 150]", 10, true, false, false, false, -1, 4},
        {"radius 13 outside, not required", 13, true, false, false, false, -1, 1},
        {"radius 13 outside, required", 13, true, true, false, false, -1, 0},
        {"half damaged inside [0.4, 0.6]", 13, false, false, true, false, 50, 4},
        {"both windows hit", 10, true, false, true, false, 50, 16},
        {"damage outside, required", 10, true, false, true, true, 90, 0},
        {"damage outside, not required", 10, true, false, true, false, 90, 4},
        {"no damage state keeps the scale weight", 10, true, false, true, true, -1, 4},
    };
    DesignSettings& settings = settingsOf(unit);
    // The radius is not compared with these bounds directly: 10 counts as inside [50, 150]
    // although it is below 50, and 13 counts as outside.
    settings.targetScaleMin = 50, settings.targetScaleMax = 150;
    settings.targetDamageMin = 0.4f, settings.targetDamageMax = 0.6f;
    // Tells the handler about the changed design once. The loop below goes on to change the
    // enabled and required flags through the same reference without another call.
    ai().onDesignChanged(unit);
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target per case, so a "Damage" state made for one case cannot leak into the next.
        Body* target = addShip({20, 0, 0}, 10); // a kind-3 target without states of its own
        target->radius = c.targetRadius;
        settings.targetScaleEnabled = c.scales, settings.targetScaleExclusive = c.scalesRequired;
        settings.targetDamageEnabled = c.damage, settings.targetDamageExclusive = c.damageRequired;
        if (c.damageValue >= 0) {
            State& damage = target->getOrCreateState(L"Damage");
            // The window applies to the share of the maximum: 50 of 100 is 0.5 and inside [0.4,
            // 0.6], 90 of 100 is 0.9 and outside.
            damage.max = 100, damage.val = c.damageValue;
        }
        EXPECT_FLOAT_EQ(ai().rateTarget(target), c.expected);
    }
    Body* target = addShip({20, 0, 0}, 10);
    settings.allowShipTargets = false;
    EXPECT_EQ(ai().rateTarget(target), 0.f) << "ships are forbidden";
    Body* planet = addBody(kindPlanet, {0, 0, 40});
    // The windows of the last case are still enabled, so the exact weight is left open and only
    // its sign is checked.
    EXPECT_GT(ai().rateTarget(planet), 0.f);
    settings.allowPlanetTargets = false;
    EXPECT_EQ(ai().rateTarget(planet), 0.f);
    Body* designless = addBody(kindPlanet, {0, 0, 60}); // a planet has no design
    // The ship is forbidden by the first unit's design, but this handler has no design to forbid
    // it, so the same target rates 1 here.
    UnitAI plain(designless);
    EXPECT_EQ(plain.rateTarget(target), 1.f) << "without a design every target rates 1";
}

// A target in another system is ticked by another thread, which may be changing its states: it is weighed by the
// damage it published (this stand-in of no ship or planet class publishes none), never by its live state list.
TEST_F(UnitQueue, ATargetAnotherThreadTicksIsWeighedByWhatItPublished)
{
    DesignSettings& settings = settingsOf(unit);
    settings.targetDamageEnabled = settings.targetDamageExclusive = true;
    settings.targetDamageMin = 0.4f, settings.targetDamageMax = 0.6f;
    ai().onDesignChanged(unit);
    auto* other = new solarSystem();
    other->position = {5000, 0, 0};
    other->setParent(galaxy);
    // The target's own system is the second one, while the thread below ticks the first; that
    // difference makes it another thread's object.
    Body* target = addShip({20, 0, 0}, 10);
    target->setParent(other);
    State& damage = target->getOrCreateState(L"Damage");
    // A share of 0.9 misses the required window, so reading the live state gives 0 and ignoring it
    // gives 1. The two checks at the end tell the cases apart by these values.
    damage.max = 100, damage.val = 90; // outside the required window
    // A value that no rating here yields, so a thread that never assigned it would fail the check.
    float weight = -1;
    // Joined at once, so the two ratings do not overlap and the live state is not read and written
    // at the same time by the test itself.
    TestThread([&] {
        initThreadData();
        {
            // Marks this thread as the one ticking the first system; the inner scope ends that
            // before the thread data is freed.
            const TickingSystem ticking(*system);
            weight = ai().rateTarget(target);
        }
        freeThreadData();
    }).join();
    EXPECT_EQ(weight, 1.f) << "the live state of another thread's object was read";
    EXPECT_EQ(ai().rateTarget(target), 0.f) << "this thread ticks nothing: the state itself";
}

// A formation that keeps the member's thread inside the slot look-up until the test lets it go. What it tells is
// kept outside the formation, which the test expects to outlive the look-up.
struct SlotLookUp {
    // Atomic because the member's thread, the changing thread and the test share them. entered
    // tells the test that the look-up has begun, release lets it end, inside is true while it
    // lasts, and freedInside records a destructor that ran in between.
    std::atomic<bool> entered{false}, release{false}, inside{false}, freedInside{false};
};

class HeldFormation : public fleet_formation {
public:
    explicit HeldFormation(SlotLookUp& seen) : fleet_formation(1.f, 10.f), lookUp(seen) {}
    // Runs on whichever thread replaces the formation; finding inside still set means that the
    // look-up was cut off from its formation.
    ~HeldFormation() override
    {
        if (lookUp.inside)
            lookUp.freedInside = true;
    }
    // Differs from the FF_Box that the test changes to, so the final type shows that the
    // replacement took place.
    int getType() const override { return FF_Wall; }
    bool offsetOf(unsigned, const irr::core::vector3df&, irr::core::vector3df& offset) const override
    {
        SlotLookUp& seen = lookUp; // the formation may be gone when the wait ends
        // Set before entered, so once the test sees entered, a destructor that runs too early is
        // sure to find inside set.
        seen.inside = true;
        seen.entered = true;
        (void)waitUntil([&] { return seen.release.load(); });
        seen.inside = false;
        // The result goes into the caller's vector and not into the formation, like the flags
        // above.
        offset.set(0, 0, 10);
        return true;
    }

private:
    SlotLookUp& lookUp;
};

// Its lock in sight: a change of formation is seen waiting for it.
class ObservedFleet : public FleetAI {
public:
    using FleetAI::FleetAI;
    // Reads the count from the fleet's own lock, which lets the test wait for a blocked change
    // instead of sleeping for a guessed time.
    int writersWaiting() const { return lock.writerCount(); }
};

// A member that looks its slot up on its own thread while the fleet's formation is replaced on another: the old
// formation is freed only once the look-up is done.
TEST_F(UnitQueue, AChangeOfFormationWaitsForAMemberLookingUpItsSlot)
{
    objHulled* leader = ship({50, 0, 0}, us);
    auto* fleet = new ObservedFleet(&aiOf(leader));
    leader->setObjectAI(fleet);
    fleet->addMember(unit);
    ASSERT_EQ(ai().fleet, fleet);
    // Declared in the test so that it outlives the formation that refers to it, which is destroyed
    // when the type changes.
    SlotLookUp seen;
    fleet->setFormationObject(std::make_unique<HeldFormation>(seen));

    TestThread member([&] {
        initThreadData();
        // The queue is empty, so the tick goes straight to the place check and into offsetOf,
        // where it stays until release is set.
        ai().tick(0.05f);
        freeThreadData();
    });
    ASSERT_TRUE(waitUntil([&] { return seen.entered.load(); })) << "the idle member looks its slot up";
    std::atomic<bool> replaced{false};
    TestThread changer([&] {
        initThreadData();
        fleet->setFormationType(FF_Box);
        replaced = true;
        freeThreadData();
    });
    // Ends on either outcome: the change went through, which the next check reports, or it is
    // queued at the lock, as it should be.
    ASSERT_TRUE(waitUntil([&] { return replaced.load() || fleet->writersWaiting() > 0; }));
    EXPECT_FALSE(replaced.load()) << "the formation was replaced while a member read it";
    // Has to come before the joins: the member leaves the look-up on this signal, and the changing
    // thread waits for the member's hold on the lock.
    seen.release = true;
    member.join();
    changer.join();
    EXPECT_FALSE(seen.freedInside.load()) << "the formation was freed under the member's look-up";
    // Shows that the change was only delayed and went through once the look-up was over.
    EXPECT_EQ(fleet->getFormationType(), int(FF_Box));
    EXPECT_EQ(moverOf(unit).getTarget(), leader) << "the member still took its place";
}

} // namespace
