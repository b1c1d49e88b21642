// A system counts an object's presence once for its owner and takes back exactly what it counted: objects placed
// and given away while the galaxy was made, counted arrivals, owner changes in the live game and loaded objects.
#include <functional>

#include "app/app_state.h"
#include "app/session_state.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/habitation.h"
#include "universe/internal/homeworlds.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"

using namespace qvtest;

namespace {

class PresenceCounts : public ObjectLinksTest {
protected:
    int presence(unsigned systemIndex, empire* e) { return system(systemIndex)->getStats()->get(e).presenceCount; }
    float namedPresence(unsigned systemIndex, empire* e) { return system(systemIndex)->getStats()->get(e).peek(L"prs"); }
    // Every entry of both systems: no count below zero, and the count and its named value agree.
    void expectNoNegativePresence()
    {
        for (unsigned s = 0; s < 2; ++s)
            for (empire* e : {empires.one(), empires.two(), empires.special()}) {
                SCOPED_TRACE(s);
                EXPECT_GE(presence(s, e), 0);
                EXPECT_EQ(float(presence(s, e)), namedPresence(s, e));
            }
    }
};

// Map scripts make free planets (owned by the special empire) and hand them out as homeworlds before the galaxy
// is live: those owner changes must not take a presence from the special empire that it never had.
TEST_F(PresenceCounts, OwnerChangesBeforeTheGameIsLiveMoveNothing)
{
    auto* planet = new objHabitation(nullptr, empires.special());
    planet->setParent(system(0));
    planet->setOwner(empires.one());
    EXPECT_EQ(presence(0, empires.special()), 0);
    EXPECT_EQ(presence(0, empires.one()), 0);

    appState.galaxyLive.store(true);
    planet->setOwner(empires.two());
    EXPECT_EQ(presence(0, empires.two()), 1) << "a planet settled in the live game counts for its settlers";
    EXPECT_EQ(presence(0, empires.special()), 0);
    planet->setParent(system(1));
    EXPECT_EQ(presence(0, empires.two()), 0);
    expectNoNegativePresence();
    EXPECT_EQ(presence(1, empires.two()), 1) << "an arrival in the live game counts";
    planet->setParent(system(0));
    EXPECT_EQ(presence(1, empires.two()), 0) << "and its departure takes it back";
    EXPECT_EQ(presence(0, empires.two()), 1);
    expectNoNegativePresence();
}

// Counted and uncounted objects side by side through every way a count changes.
TEST_F(PresenceCounts, CountingAndUncountingPairUp)
{
    CountingObject* early = addObject(system(0), {});
    early->setOwner(empires.one());
    appState.galaxyLive.store(true);
    CountingObject* late = addObject(nullptr, {});
    late->setOwner(empires.one());
    late->setParent(system(0));
    EXPECT_EQ(presence(0, empires.one()), 1) << "only the arrival in the live game";

    struct Step {
        const char* what;
        std::function<void()> act;
        int one0, two0, one1;
    };
    const Step steps[] = {
        {"the early object leaves", [&] { early->setParent(system(1)); }, 1, 0, 1},
        {"the counted one changes owner", [&] { late->setOwner(empires.two()); }, 0, 1, 1},
        {"it loses its owner", [&] { late->setOwner(nullptr); }, 0, 0, 1},
        {"it leaves without an owner", [&] { late->setParent(system(1)); }, 0, 0, 1},
        {"the early object dies", [&] { early->kill(true); }, 0, 0, 0},
        {"the late one dies", [&] { late->kill(true); }, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(presence(0, empires.one()), s.one0);
        EXPECT_EQ(presence(0, empires.two()), s.two0);
        EXPECT_EQ(presence(1, empires.one()), s.one1);
        expectNoNegativePresence();
    }
}

// What the map placed counts once the new galaxy is complete: two empires' starting fleets in one system see each
// other as enemies there, and departures and deaths take back exactly what was counted.
TEST_F(PresenceCounts, WhatTheNewGalaxyHoldsCountsOnceForItsOwners)
{
    empires.makeEnemies(empires.one(), empires.two());
    CountingObject* red = addObject(system(0), {});
    red->setOwner(empires.one());
    CountingObject* blue = addObject(system(0), {});
    blue->setOwner(empires.two());
    CountingObject* drifter = addObject(galaxy, {}); // in deep space
    drifter->setOwner(empires.one());
    addObject(system(1), {}); // nobody's
    system(0)->tick(0.1f); // its masks follow the counts
    EXPECT_FALSE(system(0)->hasEnemiesOf(empires.facts(empires.one()))) << "placed, not yet counted";

    countStartingPresence(*galaxy);
    countStartingPresence(*galaxy); // a second pass counts nothing again
    EXPECT_EQ(presence(0, empires.one()), 1);
    EXPECT_EQ(presence(0, empires.two()), 1);
    EXPECT_EQ(galaxy->getStats()->get(empires.one()).presenceCount, 1) << "deep space counts its own";
    EXPECT_EQ(galaxy->getStats()->get(empires.special()).presenceCount, 0) << "the systems are no presence";
    EXPECT_EQ(presence(1, empires.special()), 0);
    system(0)->tick(0.1f); // its masks follow the counts
    EXPECT_TRUE(system(0)->hasEnemiesOf(empires.facts(empires.one())));
    EXPECT_TRUE(system(0)->hasEnemiesOf(empires.facts(empires.two())));

    appState.galaxyLive.store(true);
    red->setParent(system(1));
    EXPECT_EQ(presence(0, empires.one()), 0) << "the counted fleet's departure takes it back";
    EXPECT_EQ(presence(1, empires.one()), 1);
    blue->kill(true);
    EXPECT_EQ(presence(0, empires.two()), 0);
    expectNoNegativePresence();
}

} // namespace
