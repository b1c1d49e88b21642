// Movement and docking orders in one system with ships of two empires: each kind's rules, and a ship that works
// through a queue of them.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/autoundock_order.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/internal/movement.h"
#include "tests/orders/orders_fixture.h"
#include "universe/docking.h"

using namespace qvtest;

namespace {

// The tests drive an order in one of two ways. With step() they call execute directly, so nothing
// removes a finished order and its result code can be compared. Where an order puts another in
// front of itself or has to leave the queue, they append it to the unit's AI and let tick, run or
// runUntil do the work.
class MovementOrders : public OrdersTest {
protected:
    // Runs one step of the order on the unit, as the queue would.
    static int step(Order& order, generic_object* unit) { return order.execute(unit); }
};

TEST_F(MovementOrders, AMoveToTheUnitsOwnPlaceEndsAtOnceAndStops)
{
    objHulled* unit = ship({30, 0, 0}, us);
    // The unit starts with speed and a destination 500 away. The last check therefore shows that
    // the order itself turned the destination back to the unit's own place.
    unit->velocity.set(5, 0, 0);
    moverOf(unit).setDestination({500, 0, 0});
    move_order order(unit->getPosition(), 0);
    EXPECT_EQ(step(order, unit), orderDone);
    EXPECT_EQ(moverOf(unit).getDestination(), unit->getPosition());
}

TEST_F(MovementOrders, AMoveArrivesWithinTheRootOfTheSquaresAdded)
{
    // The last two arguments are thrust and radius. Radius 10 and distance 5 give 100 + 25 = 125.
    // A gap of 11.1 squares to about 123.2 and counts as arrived; 11.3 squares to about 127.7 and
    // does not.
    objHulled* unit = ship({0, 0, 0}, us, 10, 10);
    // Target points are built from getPosition(), because the mover's destination is compared in
    // that same frame.
    const irr::core::vector3df origin = unit->getPosition();
    move_order order(origin + irr::core::vector3df(11.1f, 0, 0), 5); // sqrt(125) is about 11.18
    EXPECT_EQ(step(order, unit), orderDone);
    move_order farther(origin + irr::core::vector3df(11.3f, 0, 0), 5);
    EXPECT_EQ(step(farther, unit), orderIdle) << "not the sum 15";
    EXPECT_EQ(moverOf(unit).getDestination(), origin + irr::core::vector3df(11.3f, 0, 0));
    // Thrust 0 and a point some 400 away: arrival cannot explain the result here, so orderDone
    // means the move was given up.
    objHulled* stuck = ship({0, 0, 50}, us, 0);
    move_order cannot(origin + irr::core::vector3df(400, 0, 0), 5);
    EXPECT_EQ(step(cannot, stuck), orderDone) << "a unit without thrust cannot move";
}

// The reach is the unit's radius plus the target's radius plus the order's distance, and a
// distance of -1 stands for the target's radius. The unit is placed by hand on both sides of 13,
// so the limit is tested without any flight.
TEST_F(MovementOrders, AGotoReachesTheTargetsSurfacePlusItsDistance)
{
    objHulled* unit = ship({0, 0, 0}, us);
    objHulled* target = ship({40, 0, 0}, them, 0, 6);
    goto_order order(target, -1, false); // the target's radius: reach 1 + 6 + 6 = 13
    EXPECT_EQ(order.getTargetObject(), target);
    EXPECT_EQ(step(order, unit), orderIdle);
    EXPECT_EQ(moverOf(unit).getTarget(), target);
    unit->position.set(26, 0, 0);
    EXPECT_EQ(step(order, unit), orderIdle) << "14 from the centre: not yet";
    // At x = 28 the centres are 12 apart, inside the reach of 13.
    unit->position.set(28, 0, 0);
    EXPECT_EQ(step(order, unit), orderDone);

    // With distance 0 and a point for a target, the reach is just the unit's radius of 1, and the
    // unit stands 0.5 away.
    goto_order toSystem(system, 0, true);
    unit->position.set(0.5f, 0, 0);
    EXPECT_EQ(step(toSystem, unit), orderDone) << "a system counts as a point";
}

TEST_F(MovementOrders, AGotoGivenInASystemEndsWhenItsTargetLeavesIt)
{
    galaxy->addChild(new solarSystem()); // a second system elsewhere
    solarSystem* elsewhere = static_cast<solarSystem*>(galaxy->getChildren().back());
    elsewhere->setParent(galaxy);
    objHulled* unit = ship({0, 0, 0}, us);
    objHulled* target = ship({60, 0, 0}, them);
    // The last argument decides what happens when the target changes systems: false ties the goto
    // to the system, true lets it follow. Both orders are made while unit and target still share a
    // system, and the target moves afterwards.
    goto_order inSystem(target, 1, false);
    goto_order anywhere(target, 1, true);
    target->setParent(elsewhere);
    EXPECT_EQ(step(inSystem, unit), orderDone);
    EXPECT_EQ(step(anywhere, unit), orderIdle);
    EXPECT_EQ(moverOf(unit).getTarget(), target);
    // The test made this system itself with new, so it also has to release it.
    releaseObject(elsewhere);
}

TEST_F(MovementOrders, AGuardFartherThanItsLeashFetchesAGotoAndResumesAfterIt)
{
    // The unit starts 100 from its ward, well past the 30 that the distance is checked against
    // later, so the first tick already has to fetch the goto.
    objHulled* unit = ship({0, 0, 0}, us, 10, 1, {}, 30);
    objHulled* ward = ship({100, 0, 0}, us, 0, 4);
    UnitAI& ai = aiOf(unit);
    ai.appendOrder(std::make_unique<guard_order>(ward, unit));
    EXPECT_EQ(ai.stance, AIS_HoldPosition);
    bool behindRan = false;
    // This order records whether the queue gets past whatever stands in front of it. It must stay
    // silent while the goto is under way and run once the guard is back in range.
    auto behind = std::make_unique<ScriptedOrder>(std::vector<int>{orderWorking});
    behind->onStep = [&](generic_object*) { behindRan = true; };
    ai.appendOrder(std::move(behind));
    ai.tick(0.05f);
    ASSERT_EQ(ai.getOrder(0)->getType(), OrdT_Goto) << "the goto goes in front";
    EXPECT_FALSE(behindRan);
    // The guard can be at the front again only after the goto has finished and left the queue, so
    // this waits for the whole trip.
    ASSERT_TRUE(runUntil([&] { return ai.getOrder(0)->getType() == OrdT_Guard; }, 400));
    EXPECT_LE(distanceBetween(unit, ward), 30.f);
    ai.tick(0.05f);
    EXPECT_TRUE(behindRan) << "within the leash the guard is idle and passive";
    // Passing true removes the guard too. Ending it must undo the stance that it set when it was
    // appended.
    ai.clearOrders(true);
    EXPECT_EQ(ai.stance, AIS_Engage) << "the old stance comes back with the order's end";
}

TEST_F(MovementOrders, DockingUnitsReserveBaySpaceUntilTheyGiveUp)
{
    // A docking ship takes the square of its radius from the bay: 2 * 2 + 3 * 3 = 13 of the 20,
    // which leaves 7. When the ship of radius 3 gives up, its 9 goes back and 4 stays reserved.
    objHulled* base = carrier({0, 0, 0}, us, 20);
    objHulled* a = ship({100, 0, 0}, us, 10, 2);
    objHulled* b = ship({-100, 0, 0}, us, 10, 3);
    aiOf(a).appendOrder(std::make_unique<dock_order>(base));
    aiOf(b).appendOrder(std::make_unique<dock_order>(base));
    aiOf(a).tick(0.05f);
    aiOf(b).tick(0.05f);
    EXPECT_FLOAT_EQ(base->bayReserved, 13.f);
    EXPECT_FLOAT_EQ(unreservedBaySpace(base), 7.f);
    aiOf(b).clearOrders(true);
    EXPECT_FLOAT_EQ(base->bayReserved, 4.f);
    base->bayReserved = 4.0005f; // what rounding leaves behind
    // Taking 4 from 4.0005 leaves about 0.0005, which is below the limit and becomes exactly 0.
    // That is why the check uses exact equality.
    aiOf(a).clearOrders(true);
    EXPECT_EQ(base->bayReserved, 0.f) << "a remainder below 0.001 is cleared";
}

TEST_F(MovementOrders, ADockOrderRefusesForeignFullAndOwnCarriers)
{
    // Each carrier isolates one reason. The foreign one has 100 free, so room is not what stops
    // the unit; the full one belongs to the unit's own empire but offers 8. A refusal shows as
    // orderDone on the very first step.
    objHulled* unit = ship({0, 0, 0}, us, 10, 3);
    objHulled* foreign = carrier({40, 0, 0}, them, 100);
    objHulled* full = carrier({-40, 0, 0}, us, 8);
    dock_order atForeign(foreign), atFull(full), atSelf(unit);
    EXPECT_EQ(step(atForeign, unit), orderDone);
    EXPECT_EQ(step(atFull, unit), orderDone) << "radius 3 needs 9 of the 8";
    EXPECT_EQ(step(atSelf, unit), orderDone);
}

// Adds craft with a chosen docking mode and a way to bring enemies into the system. Docking modes
// decide whether an automatic order searches for a carrier, waits or ends, so the tests vary the
// mode and the presence of enemies.
class AutoDocking : public MovementOrders {
protected:
    // The craft has radius 1 and so needs 1 unit of bay space, which keeps the reservation numbers
    // simple.
    objHulled* craft(const irr::core::vector3df& at, DockingMode mode, empire* owner = nullptr)
    {
        DesignSettings settings;
        settings.dockMode = mode;
        return ship(at, owner ? owner : us, 10, 1, settings);
    }
    // Makes the system see both empires as enemies: an enemy ship counted in the system's statistics, as ships
    // entering a system in a running game are.
    void makeEnemiesPresent()
    {
        us->addEnemy(them);
        // The flag has to be set before the enemy ship is made, since the ship is counted as it
        // enters a running game. The step after it lets the system's view of its enemies catch up.
        appState.galaxyLive.store(true);
        ship({0, 0, -60}, them);
        run(1);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(system->hasEnemiesOf(us));
    }
};

TEST_F(AutoDocking, ADesignThatNeverDocksEndsTheStandingOrderAtOnce)
{
    objHulled* unit = craft({0, 0, 0}, DM_Never);
    // The second argument tells an immediate order from a standing one. The design's refusal to
    // dock ends the standing order, while the immediate order is a direct request and stays.
    autodock_order standing(500, false), once(500, true);
    EXPECT_EQ(step(standing, unit), orderDone);
    EXPECT_EQ(step(once, unit), orderIdle) << "an immediate one waits for its first check";
}

TEST_F(AutoDocking, ADesignThatDocksWhenClearWaitsWhileEnemiesArePresent)
{
    // An own carrier with plenty of room stands 30 away, far inside the search range of 500. Only
    // the enemies can be what keeps the craft from docking.
    objHulled* base = carrier({30, 0, 0}, us, 100);
    objHulled* unit = craft({0, 0, 0}, DM_Clear);
    makeEnemiesPresent();
    aiOf(unit).appendOrder(std::make_unique<autodock_order>(500, false));
    run(40);
    EXPECT_EQ(aiOf(unit).getOrderCount(), 1u) << "no dock order while enemies are in the system";
    EXPECT_FALSE(unit->getContainer());
    EXPECT_EQ(base->bayReserved, 0.f);
}

TEST_F(AutoDocking, TheSearchDepthAlternatesWhileNothingIsFound)
{
    objHulled* unit = craft({0, 0, 0}, DM_Clear);
    autodock_order order(500, false);
    std::vector<unsigned> depths;
    for (int i = 0; i < 4; ++i) {
        // Searches are spaced out in game time. Moving the clock on by 0.6 before each step makes
        // every one of the four steps a search; otherwise the depth would not change each time.
        setGameTime(currentGameTime() + 0.6);
        EXPECT_EQ(step(order, unit), orderIdle);
        depths.push_back(order.getSearchDepth());
    }
    EXPECT_EQ(depths, (std::vector<unsigned>{1, 2, 1, 2})) << "from 2: 1, 2, 1, 2";
}

TEST_F(AutoDocking, TheCarrierWithTheMostRoomPerDistanceIsChosen)
{
    // Carriers are ranked by free room divided by the squared distance. This one scores 400 /
    // 3600, about 0.11, and the nearer one 30 / 400, or 0.075. The foreign carrier would score
    // 10000 / 1600 = 6.25 and win easily if ownership were ignored.
    objHulled* roomy = carrier({60, 0, 0}, us, 400);
    carrier({20, 0, 0}, us, 30);
    carrier({40, 0, 0}, them, 10000); // another empire's
    objHulled* unit = craft({0, 0, 0}, DM_Clear);
    aiOf(unit).appendOrder(std::make_unique<autodock_order>(500, false));
    setGameTime(currentGameTime() + 0.6);
    aiOf(unit).tick(0.05f);
    // Two orders are expected: the new dock order, and the standing automation that stays behind
    // it for later.
    ASSERT_EQ(aiOf(unit).getOrderCount(), 2u);
    const auto* dock = dynamic_cast<dock_order*>(aiOf(unit).getOrder(0));
    ASSERT_TRUE(dock) << "the dock order goes in front of the automation";
    EXPECT_EQ(dock->getCarrier(), roomy) << "400/3600 beats 30/400";
    EXPECT_FLOAT_EQ(roomy->bayReserved, 1.f) << "reserved at once";
}

TEST_F(AutoDocking, AnImmediateOrderDocksOnceAndEndsItself)
{
    objHulled* base = carrier({15, 0, 0}, us, 100);
    // The design says never to dock, yet an immediate order still takes the craft in. The mode
    // restrains the standing automation, not a direct request.
    objHulled* unit = craft({0, 0, 0}, DM_Never);
    appState.galaxyLive.store(true);
    aiOf(unit).appendOrder(std::make_unique<autodock_order>(500, true));
    ASSERT_TRUE(runUntil([&] { return unit->getContainer() == base; }, 400));
    // Neither the dock order nor the immediate one is left. A standing order would have stayed in
    // the queue after docking.
    EXPECT_EQ(aiOf(unit).getOrderCount(), 0u);
}

TEST_F(AutoDocking, AStandingOrderWaitsWhileAnOrdinaryOrderFollowsIt)
{
    carrier({15, 0, 0}, us, 100);
    objHulled* unit = craft({0, 0, 0}, DM_Clear);
    aiOf(unit).appendOrder(std::make_unique<autodock_order>(500, false));
    aiOf(unit).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, true)); // ordinary, behind
    // The clock is moved on so that a search is due. Without that, the unchanged count would show
    // nothing about the order behind.
    setGameTime(currentGameTime() + 0.6);
    aiOf(unit).tick(0.05f);
    // A third entry would be a dock order. An own carrier with room is close by, so the ordinary
    // order behind is what holds the search back.
    EXPECT_EQ(aiOf(unit).getOrderCount(), 2u);
}

// Turns the setting around: craft start inside a station, and the station's own order decides who
// leaves. The craft's orders are appended before docking, because the station's check looks at
// what a craft is there for as well as at its docking mode.
class AutoUndocking : public AutoDocking {
protected:
    // A station with an automatic undocking order and the craft docked in it.
    objHulled* station(std::initializer_list<objHulled*> docked)
    {
        // Room for 1000 means the few craft of radius 1 are never turned away for lack of space.
        objHulled* base = carrier({0, 0, 0}, us, 1000);
        aiOf(base).appendOrder(std::make_unique<autoundock_order>());
        for (objHulled* body : docked)
            EXPECT_TRUE(dockObject(base, body));
        return base;
    }
};

TEST_F(AutoUndocking, CraftLeaveAsTheirDockingModesSay)
{
    objHulled* clearOnly = craft({50, 0, 0}, DM_Clear);
    objHulled* defender = craft({50, 0, 10}, DM_Clear);
    objHulled* never = craft({50, 0, 20}, DM_Never);
    objHulled* contested = craft({50, 0, 30}, DM_Contested);
    // The craft built never to dock is left out, because a standing autodock order would end at
    // once on that design.
    for (objHulled* body : {clearOnly, defender, contested})
        aiOf(body).appendOrder(std::make_unique<autodock_order>(500, false));
    // Defend orders that keep fighting, so the way back waits behind them.
    for (objHulled* body : {defender, never})
        aiOf(body).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderWorking}, true, true, OrdT_Defend));
    objHulled* base = station({clearOnly, defender, never, contested});
    // The craft are already docked when this sets the live flag, so the clearing of orders that
    // docking does in a running game does not touch this setup.
    makeEnemiesPresent(); // no enemy military: the enemy's ship is no warship here
    run(2);
    EXPECT_FALSE(clearOnly->getContainer()) << "enemies came: clear-only craft leave";
    EXPECT_FALSE(defender->getContainer());
    EXPECT_TRUE(aiOf(defender).hasOrderOfType(OrdT_Dock)) << "a defender is told to come back";
    EXPECT_FALSE(aiOf(clearOnly).hasOrderOfType(OrdT_Dock));
    EXPECT_FALSE(never->getContainer()) << "a station that cannot move sends its defenders out";
    EXPECT_TRUE(aiOf(never).hasOrderOfType(OrdT_Dock));
    EXPECT_FALSE(contested->getContainer()) << "no enemy military: contested-only craft leave";
    EXPECT_EQ(base->getDockedObjects().size(), 0u);
}

TEST_F(AutoUndocking, ACarrierThatHoldsFireKeepsItsCraft)
{
    // The craft, its standing order and the arriving enemy match the clear-only case of the test
    // above, where the craft leaves. The carrier's stance is the difference that keeps it inside.
    objHulled* clearOnly = craft({50, 0, 0}, DM_Clear);
    aiOf(clearOnly).appendOrder(std::make_unique<autodock_order>(500, false));
    objHulled* base = station({clearOnly});
    aiOf(base).stance = AIS_HoldFire;
    makeEnemiesPresent();
    run(2);
    EXPECT_EQ(clearOnly->getContainer(), base);
}

TEST_F(AutoUndocking, AShipWorksThroughMoveGotoDockAndUndockInTurn)
{
    appState.galaxyLive.store(true); // docking clears the ordinary orders, as in a running game
    objHulled* base = carrier({0, 0, 0}, us, 100);
    aiOf(base).appendOrder(std::make_unique<autoundock_order>());
    objHulled* buoy = ship({0, 0, 50}, them, 0, 2);
    objHulled* unit = craft({-40, 0, 0}, DM_Contested);
    UnitAI& ai = aiOf(unit);
    const irr::core::vector3df point = system->getPosition() + irr::core::vector3df(-30, 0, 30);
    ai.appendOrder(std::make_unique<move_order>(point, 2));
    ai.appendOrder(std::make_unique<goto_order>(buoy, 5, false));
    ai.appendOrder(std::make_unique<dock_order>(base));
    // The standing automation goes last, and it also keeps the queue from running empty. That
    // matters to the waits below, which read getOrder(0) without looking at the count.
    ai.appendOrder(std::make_unique<autodock_order>(500, false));

    ASSERT_TRUE(runUntil([&] { return ai.getOrder(0)->getType() == OrdT_Goto; }, 2000)) << "the move ends";
    // Arrival allows the root of the squares of radius 1 and distance 2, about 2.24. The goto
    // further down adds its parts plainly: 1 + 5 + 2 = 8. The extra 0.01 covers rounding.
    EXPECT_LE(unit->getPosition().getDistanceFrom(point), std::sqrt(1.f + 4.f) + 0.01f);
    ASSERT_TRUE(runUntil([&] { return ai.getOrder(0)->getType() == OrdT_Dock; }, 2000)) << "the goto ends";
    EXPECT_LE(distanceBetween(unit, buoy), 1 + 5 + 2 + 0.01f);
    ASSERT_TRUE(runUntil([&] { return unit->getContainer() == base; }, 2000)) << "it docks";
    EXPECT_EQ(ai.getOrderCount(), 1u) << "docking cleared the ordinary orders; the automation stays";
    EXPECT_EQ(base->bayReserved, 0.f);
    ASSERT_TRUE(runUntil([&] { return !unit->getContainer(); }, 100)) << "the carrier's check releases it";
    // A released craft is set down touching the carrier's hull, so the centres are exactly both
    // radii apart.
    EXPECT_NEAR(unit->getPosition().getDistanceFrom(base->getPosition()), base->radius + unit->radius, 0.01f);
    // The standing autodock is still queued and an own carrier is right beside the craft. If it
    // ignored the mode, the craft would go in and be released again in an endless round.
    run(40);
    EXPECT_FALSE(unit->getContainer()) << "a contested-only craft stays out of a clear system";
    EXPECT_EQ(ai.getOrderCount(), 1u);
}

} // namespace
