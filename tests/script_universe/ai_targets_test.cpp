// The computer player's searches of the galaxy: only systems its empire knows, free planets nobody claimed, enemies
// only of empires it is at war with, the range it asks for, and the enemy's most built-up world.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/test_thread.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

namespace qvtest {
namespace {

class AiTargets : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        universeState.currentGalaxy = galaxy;
        nearFree = freePlanetIn(home, 100);
        farFree = freePlanetIn(away, 4900);
        foreignPlanet->position = {5000, 0, 0};
        foreignShip->position = {5100, 0, 0};
    }

    void TearDown() override
    {
        universeState.currentGalaxy = nullptr;
        UniverseScripts::TearDown();
        clearSubSystemDefs();
    }

    objHabitation* freePlanetIn(solarSystem* system, float x)
    {
        auto* world = new objHabitation(nullptr, nullptr);
        world->position = {x, 0, 0};
        world->setParent(system);
        return world;
    }

    // The UID of what the search (a call on the fixture's ship and its owner) finds, 0 for nothing.
    unsigned found(const std::string& search)
    {
        std::string exception;
        const int uid = run(true, "Object@ o = " + search + ";\nreturn o is null ? 0 : int(o.uid);", &exception);
        EXPECT_EQ(exception, "") << search;
        return unsigned(uid);
    }

    objHabitation* nearFree = nullptr;
    objHabitation* farFree = nullptr;
};

TEST_F(AiTargets, OnlyKnownSystemsUnclaimedFreePlanetsAndEnemiesOfAWarAreFound)
{
    const std::string freePlanet = "nearestFreePlanet(ship, ship.getOwner(), 0)";
    const std::string enemyPlanet = "nearestEnemyPlanet(ship, ship.getOwner(), 0)";
    EXPECT_EQ(found(freePlanet), 0u) << "the empire has explored nothing and sees nothing";

    one->seeAll.store(true);
    EXPECT_EQ(found(freePlanet), nearFree->getUID());
    EXPECT_EQ(found("nearestFreePlanet(ship, ship.getOwner(), 1000)"), nearFree->getUID());
    one->claimColonizeTarget(nearFree);
    EXPECT_EQ(found(freePlanet), farFree->getUID()) << "a planet its own colony ship claimed is taken";
    EXPECT_EQ(found("nearestFreePlanet(ship, ship.getOwner(), 1000)"), 0u) << "the other lies out of range";

    EXPECT_EQ(found(enemyPlanet), 0u) << "no war yet: the other empire's planet is no enemy's";
    one->addEnemy(two);
    EXPECT_EQ(found(enemyPlanet), foreignPlanet->getUID());
    EXPECT_EQ(found("nearestEnemyPlanet(ship, ship.getOwner(), 1000)"), 0u);
    EXPECT_EQ(found("nearestEnemyShip(ship, ship.getOwner(), 0, false)"), foreignShip->getUID());
    EXPECT_EQ(found("nearestEnemyShip(ship, ship.getOwner(), 0, true)"), 0u) << "an unarmed ship is no warship";
}

// A system's thread changes its children under the system's own lock: a search reads them only under that lock.
// Another thread holds it until the search waits for it, so the search can only find the planet after that.
TEST_F(AiTargets, ASearchWaitsForTheLockOfEachSystemItReads)
{
    one->seeAll.store(true);
    std::promise<void> locked;
    bool searchWaited = false;
    TestThread holder([&] {
        initThreadData();
        lockSystem(home, false);
        locked.set_value();
        searchWaited = waitUntil([&] { return home->lockWaiters.load() > 0; }, std::chrono::seconds(10));
        unlockSystem(home);
        freeThreadData();
    });
    ASSERT_EQ(locked.get_future().wait_for(waitLimit), std::future_status::ready);
    EXPECT_EQ(found("nearestFreePlanet(ship, ship.getOwner(), 0)"), nearFree->getUID());
    holder.join();
    EXPECT_TRUE(searchWaited) << "the search read the children without the system's own lock";
    EXPECT_FALSE(home->SystemLockable::lock.heldByCurrentThread()) << "the guard gave the lock back";
}

TEST_F(AiTargets, TheStrongestEnemyPlanetIsTheMostBuiltUpAndOfEqualOnesTheNearest)
{
    auto definition = std::make_unique<SubSystemDef>();
    definition->name = L"Depot";
    definition->finalize();
    const SubSystemDef* depot = registerSubSystemDef(L"Depot", std::move(definition));
    one->seeAll.store(true);
    const std::string strongest = "strongestEnemyPlanet(ship, ship.getOwner())";
    EXPECT_EQ(found(strongest), 0u) << "no war, no enemy planet";
    one->addEnemy(two);
    EXPECT_EQ(found(strongest), foreignPlanet->getUID()) << "the only one";

    auto* nearOne = new objHabitation(nullptr, two);
    nearOne->position = {200, 0, 0};
    nearOne->setParent(home);
    EXPECT_EQ(found(strongest), nearOne->getUID()) << "equally bare: the nearer";
    foreignPlanet->setStructureSpace(4);
    foreignPlanet->addStructure(depot);
    EXPECT_EQ(found(strongest), foreignPlanet->getUID()) << "farther, but built up";
    nearOne->setOwner(nullptr);
}

} // namespace
} // namespace qvtest
