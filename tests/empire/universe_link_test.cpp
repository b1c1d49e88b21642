// Empires as universe objects see them: owner changes move statistics and registrations, and presence in a
// system makes the empires that see it meet those present.
#include "app/app_state.h"
#include "tests/empire/empires_in_universe.h"

using namespace qvtest;

namespace {

using EmpireLinkTest = EmpiresInUniverse;

// Follows a ship through owner changes, death and sight, and checks the ownership lists, the
// system's presence counts and who has met whom. While the galaxy is live, changes to an ownership
// list and first meetings wait as jobs until the empire concerned calls runJobs(); otherwise lists
// change at once. Each test therefore sets galaxyLive before it gives the ship an owner.
TEST_F(EmpireLinkTest, OwnerChangesMovePresenceAndRegistration)
{
    appState.galaxyLive.store(true);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    EXPECT_EQ(system->getOwner(), getEmpireByID(specialEmpireID));
    CountingObject* ship = addObject(nullptr, {});
    ship->setOwner(red);
    ship->setParent(system);
    EXPECT_FALSE(red->ownsObject(ship)) << "a running game registers through the owner's next update";
    red->runJobs();
    EXPECT_TRUE(red->ownsObject(ship));
    EXPECT_EQ(getSystemStats(*system->getStats(), red).presenceCount, 1);
    ship->setOwner(blue);
    // A change of owner concerns two empires: red's jobs take the ship off its list and blue's put
    // it on.
    red->runJobs();
    blue->runJobs();
    EXPECT_FALSE(red->ownsObject(ship));
    EXPECT_TRUE(blue->ownsObject(ship));
    EXPECT_EQ(getSystemStats(*system->getStats(), red).presenceCount, 0);
    EXPECT_EQ(getSystemStats(*system->getStats(), blue).presenceCount, 1);
    ship->kill(false);
    EXPECT_TRUE(blue->ownsObject(ship)) << "still listed until the job runs";
    EXPECT_GE(ship->getRefCount(), 1) << "the queued job keeps the dying object";
    blue->runJobs();
    EXPECT_FALSE(blue->ownsObject(ship)) << "a dead object leaves its owner";
    EXPECT_EQ(blue->ownedObjectCount(), 0u);
    EXPECT_EQ(getSystemStats(*system->getStats(), blue).presenceCount, 0);
}

// The counterpart of the test above: the same changes of owner and the same death, with no
// runJobs() in between.
TEST_F(EmpireLinkTest, OutsideARunningGameRegistrationIsImmediate)
{
    appState.galaxyLive.store(false);
    CountingObject* ship = addObject(nullptr, {});
    ship->setOwner(red);
    EXPECT_TRUE(red->ownsObject(ship));
    ship->setOwner(blue);
    EXPECT_FALSE(red->ownsObject(ship));
    EXPECT_TRUE(blue->ownsObject(ship));
    ship->kill(false);
    EXPECT_FALSE(blue->ownsObject(ship));
}

TEST_F(EmpireLinkTest, EmpiresThatSeeAPresenceMeetThosePresent)
{
    appState.galaxyLive.store(true);
    // Gives blue a view of what red sees; blue has no ship of its own here.
    blue->addVisibility(red);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    CountingObject* ship = addObject(nullptr, {});
    ship->setOwner(red);
    ship->setParent(system);
    setGameTime(0.1);
    // The tick works out who sees the system and leaves the meeting to blue's jobs.
    system->tick(0.1f);
    EXPECT_TRUE(system->isSystemVisibleTo(blue));
    EXPECT_TRUE(ship->isVisibleTo(blue)) << "inside a system, as visible as the system";
    EXPECT_FALSE(blue->hasMet(red)) << "met only when the empire runs its jobs";
    blue->runJobs();
    EXPECT_TRUE(blue->hasMet(red));
    EXPECT_TRUE(system->hasExplored(red));
    // Seeing a system through another empire does not count as exploring it; red has a ship there.
    EXPECT_FALSE(system->hasExplored(blue));
}

} // namespace
