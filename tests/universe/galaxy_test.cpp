// Systems, stars and the galaxy: set-up and overlap repair, deep-space arrivals, the best-system search, the
// system tick's order and masks, the star's push and its damage.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/app_state.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"
#include "tests/universe/fake_owner.h"
#include "tests/universe/universe_fixture.h"
#include "universe/effect_link.h"
#include "universe/order_link.h"
#include "universe/star.h"
#include "universe/universe_state.h"

using namespace qvtest;

namespace {

class Galaxy : public UniverseTest {};

TEST_F(Galaxy, QuadTreeIsSizedToTheSpreadOfTheSystems)
{
    struct Case {
        std::vector<irr::core::vector3df> positions;
        float half;
    };
    // The first case expects 7200, which is 1.2 times its spread of 6000 along X. The second
    // spreads over only 900, of which 1.2 times is 1080, yet 3000 is expected: a small spread does
    // not give a small tree.
    const Case cases[] = {
        {{{-3000, 0, -500}, {3000, 0, 500}, {0, 0, 0}}, 7200.f},
        {{{-400, 0, 300}, {500, 0, -200}}, 3000.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        objGalaxy& g = makeGalaxy(c.positions);
        g.finishSetup(false);
        EXPECT_FLOAT_EQ(g.getQuadTree().halfSize, c.half);
        // Each case builds its own galaxy within one test, so the old one is killed, the fixture's
        // pointer to it cleared and the tearing-down flag lowered before the next is made.
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

TEST_F(Galaxy, OverlappingSystemsEndApartAroundTheirMidpoint)
{
    objGalaxy& g = makeGalaxy({{100, 0, 0}, {150, 0, 0}});
    g.finishSetup(true);
    const irr::core::vector3df a = g.getSystem(0)->position, b = g.getSystem(1)->position;
    // The centres start 50 apart about the midpoint 125. Ending 200 apart, each lies 100 from that
    // midpoint, at 25 and 225; Z stays 0 because they part along the line that joins them.
    EXPECT_NEAR((b - a).getLength(), 200.f, 1e-3f);
    EXPECT_NEAR(a.X, 25.f, 1e-3f);
    EXPECT_NEAR(b.X, 225.f, 1e-3f);
    EXPECT_EQ(a.Z, 0.f);
    EXPECT_EQ(b.Z, 0.f);
}

// Systems at one and the same centre have no direction to part along; the repair must still end with every
// pair apart.
TEST_F(Galaxy, SystemsAtIdenticalCentresAreSeparatedAndTheRepairEnds)
{
    objGalaxy& g = makeGalaxy({{10, 0, 10}, {10, 0, 10}, {10, 0, 10}, {500, 0, 0}});
    g.finishSetup(true);
    for (unsigned i = 0; i < g.getSystemCount(); ++i)
        for (unsigned j = i + 1; j < g.getSystemCount(); ++j)
            EXPECT_GT((g.getSystem(i)->position - g.getSystem(j)->position).getLength(), 160.f) << i << "," << j;
}

// Crowds (a thousand systems at one point, hundreds on a line, as a careless map makes them) used to keep the
// pairwise repair busy for minutes. They must end apart, and a system away from every crowd must not move.
TEST_F(Galaxy, CrowdsEndApartAndSystemsAwayFromThemStay)
{
    std::vector<irr::core::vector3df> positions(1000, irr::core::vector3df(0, 0, 0));
    // A row along X from 0 to 19950, neighbours 50 apart, so each one starts well inside the 160
    // that every pair must exceed at the end.
    for (int i = 0; i < 400; ++i)
        positions.push_back({float(i) * 50.f, 0, 90000.f});
    // Must be added last: the final check finds this lone system as number count - 1.
    positions.push_back({-90000, 0, -90000});
    objGalaxy& g = makeGalaxy(positions);
    g.finishSetup(true);
    const unsigned count = g.getSystemCount();
    // Compares every pair once, 980,700 of them for 1401 systems. ASSERT ends the test at the
    // first bad pair, where EXPECT could print a message for nearly all of them.
    for (unsigned i = 0; i < count; ++i)
        for (unsigned j = i + 1; j < count; ++j)
            ASSERT_GT((g.getSystem(i)->position - g.getSystem(j)->position).getLength(), 160.f) << i << "," << j;
    // Compared exactly, without a tolerance: the repair may not shift an uninvolved system even
    // slightly.
    EXPECT_EQ(g.getSystem(count - 1)->position, irr::core::vector3df(-90000, 0, -90000));
}

TEST_F(Galaxy, AShipFlyingIntoASystemBecomesItsChildAtTheNextTick)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {5000, 0, 0}});
    g.finishSetup(false);
    CountingObject* ship = addObject(&g, {300, 0, 0}, std::make_unique<DriftMover>());
    ship->velocity.set(-100, 0, 0);
    // Stops as soon as the ship has changed parent, so that no further galaxy tick runs after the
    // arrival; the limit of three frames ends the loop if it never arrives.
    for (int frame = 1; frame <= 3 && ship->getParent() == &g; ++frame) {
        setGameTime(frame * 1.0);
        g.tick(1.f);
    }
    EXPECT_EQ(ship->getParent(), g.getSystem(0));
    EXPECT_EQ(ship->getPosition(), ship->position) << "the system sits at the origin";
}

// Uses a system's radius as its weight, so a test sets the weights simply by writing radii.
class WeightedSystems : public OrderLink {
public:
    float exploreWeight(solarSystem* system, ExploreContext*) const override { return system->radius; }
};

// A maker that a script supplied may throw: the galaxy's lock, held around it, is given back all the same.
TEST_F(Galaxy, AThrowingSystemMakerLeavesTheGalaxyUnlocked)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    EXPECT_THROW(g.createSystem([](objGalaxy&) -> solarSystem* { throw std::runtime_error("maker failed"); }),
                 std::runtime_error);
    // The attempt is made on a second thread because a lock still held by this one could be taken
    // again here, and the test would then prove nothing.
    std::atomic<bool> free{false};
    qvtest::TestThread other([&] {
        initThreadData();
        free = tryLockSystem(&g);
        if (free)
            unlockSystem(&g);
        freeThreadData();
    });
    other.join();
    EXPECT_TRUE(free.load());
}

TEST_F(Galaxy, BestSystemsAreTheHighestWeightsFirst)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}});
    const float weights[] = {5, 9, 7};
    for (unsigned i = 0; i < 3; ++i)
        g.getSystem(i)->radius = weights[i];
    WeightedSystems link;
    orderLink.install(&link);
    // Of the weights 5, 9 and 7, a limit of two leaves 9 and 7. Below, the limit of three leaves
    // room for all, but only 9 is above the threshold 8.
    const auto best = g.findBestSystems(nullptr, 2, 0.f);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].weight, 9.f);
    EXPECT_EQ(best[1].weight, 7.f);
    EXPECT_TRUE(g.findBestSystems(nullptr, 3, 8.f).size() == 1u) << "only weights above the threshold";
    orderLink.install(nullptr);
}

// Each child once per tick, in the order s..n-1 then s-1..0 for the drawn start s.
TEST_F(Galaxy, SystemTickVisitsEachChildOnceFromARandomStartThenBackDown)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    std::vector<CountingObject*> objects;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(addObject(system, {float(i), 0, 0}));
        // The index is captured by value, as each object must report its own number after the loop
        // has moved on; the list is captured by reference, since all of them write to the same
        // one.
        objects.back()->onTick = [&order, i](CountingObject&, float) { order.push_back(i); };
    }
    // The start is drawn anew in each tick, so twenty passes give the order a chance to be checked
    // from several starts, including the ends of the list.
    for (int pass = 1; pass <= 20; ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        order.clear();
        setGameTime(pass * 0.1);
        system->tick(0.1f);
        ASSERT_EQ(order.size(), 5u);
        // The first object visited reveals the drawn start, from which the whole order follows:
        // with s = 2 it is 2, 3, 4, 1, 0. The size check above makes sure there is a first entry.
        const int s = order[0];
        std::vector<int> expected;
        for (int i = s; i < 5; ++i)
            expected.push_back(i);
        for (int i = s - 1; i >= 0; --i)
            expected.push_back(i);
        EXPECT_EQ(order, expected);
    }
}

// Empires for the mask tests: index i has bit 1 << i; `enemies` gives each one's enemy mask.
class FakeEmpires : public EmpireLink {
public:
    // At most 32 empires: that is the size of the owners array, and also the number of bits in the
    // masks.
    explicit FakeEmpires(int n) : count(n)
    {
        for (int i = 0; i < n; ++i)
            owners[i].bit = 1u << i;
    }
    int empireCount() const override { return count; }
    ObjectOwner* empireAt(int i) const override { return &owners[i]; }
    float blockadeRatio() const override { return ratio; }

    int count;
    // Mutable because empireAt is const but hands out pointers through which an owner can be
    // changed.
    mutable FakeOwner owners[32];
    float ratio = 2.f;
};

TEST_F(Galaxy, MasksFollowPresenceStrengthAndBlockadeRules)
{
    FakeEmpires empires(2);
    // The value is a mask, not an index: 2 is the bit of owners[1], which makes the second empire
    // an enemy of the first.
    empires.owners[0].enemies = 2;
    empireLink.install(&empires);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    ObjectOwner* us = empires.empireAt(0);
    // Both are references into the system's own statistics, so the strengths written in the loop
    // below are what the next ticks read.
    Stats& ours = getSystemStats(*system->getStats(), us->asEmpire());
    Stats& theirs = getSystemStats(*system->getStats(), empires.empireAt(1)->asEmpire());
    ours.presenceCount = 1;
    ours.planetCount = 1;
    ours.militaryStrength = 2.5f;
    theirs.presenceCount = 0; // 0.005 as a float count cannot exist; zero is "not present"
    theirs.militaryStrength = 20.f;

    struct Case {
        float ratio, enemy;
        bool blockaded;
    };
    // Blockaded only when enemy > (planets * 7.5 + own) * ratio, strictly; never with the ratio 0.
    const Case cases[] = {{2.f, 20.f, false}, {2.f, 20.001f, true}, {0.f, 1000.f, false}};
    // With one planet and strength 2.5 the limit is (1 * 7.5 + 2.5) * 2 = 20. An enemy of exactly
    // 20 does not blockade, 20.001 does. With the ratio 0 the limit would be 0 and 1000 would pass
    // it, so that case shows that 0 switches blockades off.
    double now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << ", enemy " << c.enemy);
        empires.ratio = c.ratio;
        theirs.militaryStrength = c.enemy;
        for (int t = 0; t < 2; ++t) { // two ticks: the cursor visits both empires
            setGameTime(now += 0.1);
            system->tick(0.1f);
        }
        // Contested in every case, though the enemy's presence count is 0: its military strength
        // is enough.
        EXPECT_TRUE(system->isContestedFor(us));
        EXPECT_EQ(system->isBlockadedFor(us), c.blockaded) << c.ratio << " " << c.enemy;
    }
    // Bit 1 stands for the first empire and bit 2 for the second. The second has strength but no
    // presence, so it appears in the military mask alone, which makes that one 3 and the others 1.
    EXPECT_EQ(system->getPresenceMask(), 1u);
    EXPECT_EQ(system->getMilitaryMask(), 3u);
    EXPECT_EQ(system->getPlanetMask(), 1u);
    EXPECT_EQ(system->getExploredMask(), 1u);
    // The link points to a local object, so it is taken out before that object goes out of scope.
    empireLink.install(nullptr);
}

TEST_F(Galaxy, EachEmpiresContestIsEvaluatedEveryNthTick)
{
    FakeEmpires empires(8);
    empireLink.install(&empires);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    // Sixteen ticks take the cursor through all eight empires twice, so its return from 7 to 0 is
    // covered. It is read before each tick and so names the empire whose turn comes next.
    for (int t = 0; t < 16; ++t) {
        SCOPED_TRACE(testing::Message() << "tick " << t);
        EXPECT_EQ(system->getEmpireCursor(), t % 8);
        setGameTime((t + 1) * 0.1);
        system->tick(0.1f);
    }
    empireLink.install(nullptr);
}

TEST_F(Galaxy, AStarPushesAShipThatTouchesItExactly)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* star = new objStar();
    star->radius = 10;
    star->setParent(g.getSystem(0));
    CountingObject* ship = addObject(g.getSystem(0), {12, 0, 0}, std::make_unique<DriftMover>());
    ship->radius = 2; // distance 12 = radius sum
    // Only the star is ticked, not its system, so the ship's own mover does not run and the change
    // of place and speed comes from the push. The distance 12 equals 10 + 2, so a bare touch must
    // count. The ship lies on the positive X side and is driven further that way.
    star->tick(1.5f);
    ASSERT_EQ(star->getPushedObjects().size(), 1u);
    EXPECT_GT(ship->position.X, 12.f);
    EXPECT_GT(ship->velocity.X, 0.f);
}

class CountingEffects : public EffectLink {
public:
    const effect_handler* findEffectByName(const std::wstring& name) const override
    {
        // The address serves only as a non-null mark that the effect exists; it is not a real
        // handler and must not be dereferenced. Any other name is reported as unknown.
        return name == L"star_damage" ? reinterpret_cast<const effect_handler*>(this) : nullptr;
    }
    // Records the call and its delay but makes no effect, so nothing is really damaged and the
    // caller gets null.
    timed_effect* createTimedEffect(const EffectValue&, generic_object*, float duration, float delay,
                                    generic_object*, SysRef*, SysRef*, TimedEffectFlag) override
    {
        ++made;
        delays.push_back(delay);
        return nullptr;
    }
    int made = 0;
    std::vector<float> delays;
};

TEST_F(Galaxy, ADyingStarDamagesItsSystemUnlessSilent)
{
    CountingEffects effects;
    effectLink.install(&effects);
    appState.gameStarted.store(true);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "not silent");
        auto* star = new objStar();
        star->setParent(g.getSystem(0));
        addObject(g.getSystem(0), {100, 0, 0});
        effects.made = 0;
        effects.delays.clear();
        star->kill(silent);
        // The number is read from the system after the kill instead of being written out, because
        // both rounds add their objects to the same system. A silent death must make no effect at
        // all.
        EXPECT_EQ(effects.made, silent ? 0 : int(g.getSystem(0)->getChildren().size()));
        if (!silent) {
            // Looks for a delay of exactly 2 anywhere in the list, so the test does not depend on
            // the order in which the children are reached.
            EXPECT_NE(std::find(effects.delays.begin(), effects.delays.end(), 2.f), effects.delays.end());
        }
    }
    appState.gameStarted.store(false);
    effectLink.install(nullptr);
}

} // namespace
