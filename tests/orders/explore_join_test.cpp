// Exploring a small galaxy system by system, shared out through the scouting set, and joining fleets.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "orders/kinds/internal/autoexplore_order.h"
#include "empire/empire_registry.h"
#include "orders/kinds/internal/join_fleet_order.h"
#include "tests/orders/fleet_fixture.h"
#include "universe/galaxy.h"
#include "universe/solar_system.h"
#include "universe/star.h"

namespace qvtest {
namespace {

using irr::core::vector3df;

class Exploring : public FleetTest {
protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        appState.galaxyLive.store(true); // systems count who is present only in a running game
        // The fixture's system sits at (1000, 0, 0); three more along the x axis.
        for (float x : {1200.f, 1600.f, 700.f}) {
            auto* more = new solarSystem();
            more->radius = 80;
            more->position = {x, 0, 0};
            more->setParent(galaxy);
        }
        ASSERT_EQ(galaxy->getSystemCount(), 4u);
    }
    solarSystem* at(unsigned i) const { return galaxy->getSystem(i); }
    // The unit arrives in the system: it explores it and sees it while there; the system it left is seen no more.
    void arrive(generic_object* unit, solarSystem* there)
    {
        solarSystem* left = static_cast<solarSystem*>(unit->getParent());
        unit->setParent(there);
        unit->position = {0, 0, 0};
        moverOf(unit).setDestination(unit->getPosition()); // it stays where it arrived
        setGameTime(currentGameTime() + 1);
        there->tick(1);
        if (left && left != there)
            left->tick(1);
    }
    // Steps the order once its check is due.
    int step(autoexplore_order& order, generic_object* unit)
    {
        setGameTime(currentGameTime() + 2);
        return order.execute(unit);
    }
    // Every system but the scout's own and `free` is being scouted: a new search of the scout picks `free`.
    void expectTheOnlyUnscoutedChosen(objHulled* scout, unsigned free)
    {
        SCOPED_TRACE(free);
        for (unsigned i = 1; i < galaxy->getSystemCount(); ++i)
            if (i != free)
                us->addScouting(at(i));
        // A single run asks about the systems until the first one free; a repeating run, with its random spread,
        // about every system within four times the best.
        for (const bool singleRun : {true, false}) {
            autoexplore_order run(singleRun, false);
            step(run, scout);
            EXPECT_EQ(run.getTargetObject(), at(free)) << (singleRun ? "single run" : "repeating");
        }
        for (unsigned i = 1; i < galaxy->getSystemCount(); ++i)
            us->removeScouting(at(i));
    }
};

TEST_F(Exploring, AScoutVisitsTheNearestUnexploredSystemEachRun)
{
    objHulled* scout = ship({0, 0, 0}, us);
    arrive(scout, at(0));
    ASSERT_TRUE(at(0)->hasExplored(us));
    for (unsigned expected : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "system " << expected);
        autoexplore_order run(true, false);
        EXPECT_EQ(step(run, scout), orderWorking);
        ASSERT_EQ(run.getTargetObject(), at(expected));
        EXPECT_TRUE(isScouting(us, at(expected)));
        arrive(scout, at(expected));
        EXPECT_EQ(run.execute(scout), orderDone) << "a single run ends where it arrives";
        EXPECT_FALSE(isScouting(us, at(expected)));
    }
    autoexplore_order more(true, false);
    EXPECT_EQ(step(more, scout), orderWorking);
    EXPECT_EQ(more.getTargetObject(), at(0)) << "all explored: the nearest system it cannot see now";
}

// A system another unit is scouting counts as absent, also where it would have turned the search from explored
// systems to unexplored ones. Nearest from the first system: 1 (200), 3 (300), 2 (600).
TEST_F(Exploring, SystemsBeingScoutedAreLeftOut)
{
    objHulled* scout = ship({0, 0, 0}, us);
    struct Case {
        const char* name;
        int exploredFirst; // a system the scout visits before it returns to system 0, or -1
        std::vector<unsigned> scouted;
        int expected; // -1: none
    };
    const Case cases[] = {
        {"the nearest unexplored one is scouted", -1, {1}, 3},
        {"all but the farthest are scouted", -1, {1, 3}, 2},
        {"everything it cannot see is scouted", -1, {1, 2, 3}, -1},
        {"the unexplored ones are scouted: the explored one it cannot see", 1, {2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exploredFirst >= 0)
            arrive(scout, at(unsigned(c.exploredFirst)));
        arrive(scout, at(0));
        for (unsigned s : c.scouted)
            us->addScouting(at(s));
        autoexplore_order run(true, false); // a single run has no random spread
        step(run, scout);
        EXPECT_EQ(run.getTargetObject(), c.expected < 0 ? nullptr : at(unsigned(c.expected)));
        for (unsigned s : c.scouted)
            us->removeScouting(at(s));
    }
}

// Among many systems all scouted but one, the one is found wherever it lies in the list.
TEST_F(Exploring, TheOneSystemNotScoutedAmongManyIsChosen)
{
    for (int k = 0; k < 60; ++k) {
        auto* more = new solarSystem();
        more->position = {2000.f + 100.f * float(k), 0, 0};
        more->setParent(galaxy);
    }
    objHulled* scout = ship({0, 0, 0}, us);
    arrive(scout, at(0));
    for (unsigned free : {1u, 30u, galaxy->getSystemCount() - 1})
        expectTheOnlyUnscoutedChosen(scout, free);
}

// Few systems unseen among many scouted ones (most of them seen through an empire the owner sees): the one not
// scouted is found.
TEST_F(Exploring, TheOneUnseenSystemNotScoutedAmongManyScoutedIsChosen)
{
    us->visibilityMask.fetch_or(them->mask);
    for (int k = 0; k < 60; ++k) {
        auto* more = new solarSystem();
        more->position = {2000.f + 100.f * float(k), 0, 0};
        more->setParent(galaxy);
        arrive(ship({0, 0, 0}, them), more);
        ASSERT_TRUE(more->isSystemVisibleTo(us));
    }
    objHulled* scout = ship({0, 0, 0}, us);
    arrive(scout, at(0));
    for (unsigned free : {1u, 2u, 3u})
        expectTheOnlyUnscoutedChosen(scout, free);
}

// Each system's scouting bits follow the empires' sets through every writer: the empire's own calls and an explore
// order's claim and release. An owner without a single mask bit (a loaded save may give any) is answered by its set.
TEST_F(Exploring, TheSystemsScoutingBitsFollowTheSets)
{
    objHulled* scout = ship({0, 0, 0}, us);
    arrive(scout, at(0));
    us->addScouting(at(1));
    them->addScouting(at(1));
    EXPECT_EQ(at(1)->getScoutingMask(), us->mask | them->mask);
    us->removeScouting(at(1));
    EXPECT_EQ(at(1)->getScoutingMask(), them->mask);
    them->removeScouting(at(1));
    {
        autoexplore_order run(true, false);
        step(run, scout);
        ASSERT_EQ(run.getTargetObject(), at(1));
        EXPECT_EQ(at(1)->getScoutingMask(), us->mask) << "the claim marks the system";
    }
    EXPECT_EQ(at(1)->getScoutingMask(), 0u) << "the order let it go";

    const uint32_t ownMask = us->mask;
    us->addScouting(at(1));
    us->mask = 0;
    {
        autoexplore_order run(true, false);
        step(run, scout);
        EXPECT_EQ(run.getTargetObject(), at(3)) << "the set still says system 1 is scouted";
    }
    us->mask = ownMask;
    us->removeScouting(at(1));
}

TEST_F(Exploring, TwoScoutsNeverPickTheSameSystem)
{
    objHulled* first = ship({0, 0, 0}, us);
    objHulled* second = ship({0, 0, 5}, us);
    arrive(first, at(0));
    arrive(second, at(0));
    autoexplore_order one(true, false), two(true, false);
    step(one, first);
    step(two, second);
    ASSERT_NE(one.getTargetObject(), nullptr);
    ASSERT_NE(two.getTargetObject(), nullptr);
    EXPECT_NE(one.getTargetObject(), two.getTargetObject());
}

TEST_F(Exploring, AScoutThatCannotMoveGivesUpAtOnce)
{
    objHulled* stuck = ship({0, 0, 0}, us, 0);
    arrive(stuck, at(0));
    autoexplore_order run(true, false);
    step(run, stuck);
    ASSERT_NE(run.getTargetObject(), nullptr);
    const auto* target = static_cast<const solarSystem*>(run.getTargetObject());
    EXPECT_EQ(run.execute(stuck), orderDone);
    EXPECT_FALSE(isScouting(us, target));
}

// Stars belong to the no-owner empire, which every empire of a new game sees: its presence hides no system.
TEST_F(Exploring, TheNoOwnerEmpiresStarsLeaveEverySystemToExplore)
{
    us->visibilityMask.fetch_or(getSpecialEmpireMask()); // as a new game gives it
    for (unsigned i = 0; i < galaxy->getSystemCount(); ++i)
        (new objStar())->setParent(at(i));
    objHulled* scout = ship({0, 0, 0}, us);
    arrive(scout, at(0));
    for (unsigned i = 1; i < galaxy->getSystemCount(); ++i)
        at(i)->tick(1);
    ASSERT_TRUE(at(1)->isSystemVisibleTo(us)) << "the stars' owner is present everywhere";
    autoexplore_order run(false, true); // as the game's sensors give it: exploring for good
    EXPECT_EQ(step(run, scout), orderWorking);
    EXPECT_NE(run.getTargetObject(), nullptr) << "the other three systems wait to be explored";
    EXPECT_NE(run.getTargetObject(), at(0)) << "where the scout is, it sees by its own presence";
}

TEST_F(FleetTest, JoiningTakesTheNearestFleetInRangeOrFoundsOne)
{
    FleetAI* near = fleetOf(ship({10, 0, 0}, us));
    FleetAI* far = fleetOf(ship({60, 0, 0}, us));
    struct Case {
        const char* name;
        float range;
        vector3df at;
        FleetAI* joined;
    };
    const Case cases[] = {
        {"no range: the nearest", 0, {50, 0, 0}, far},
        {"in range", 20, {0, 0, 0}, near},
        {"out of every range", 5, {35, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objHulled* unit = ship(c.at, us);
        join_fleet_order order(c.range, false);
        EXPECT_EQ(order.execute(unit), orderDone);
        EXPECT_EQ(aiOf(unit).fleet, c.joined);
    }
    objHulled* founder = ship({-200, 0, 0}, us);
    join_fleet_order found(5, true);
    EXPECT_EQ(found.execute(founder), orderDone);
    FleetAI* founded = asFleet(founder->getAI());
    ASSERT_NE(founded, nullptr) << "nothing in range: it founds a fleet";
    EXPECT_TRUE(us->listsFleet(founded));
    founded->grab();
    made.push_back(founded);
}

} // namespace
} // namespace qvtest
