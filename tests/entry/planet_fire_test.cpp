// The game's planet rules under fire: structures take the hits first; a planet without any loses its people; one
// that loses its last structure or its last people is abandoned; no weapon destroys the world itself.
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "empire/empire.h"
#include "script/script_state.h"
#include "tests/empire/empire_fixture.h"
#include "tests/entry/game_content_fixture.h"
#include "universe/habitation.h"
#include "universe/object_flags.h"
#include "universe/object_hooks.h"

using namespace qvtest;

namespace {

// Runs the planet rules of the game's own planet.as rather than a copy: SetUp builds the script
// and binds it to the object hooks, settledPlanet makes a target in a galaxy of one system, and
// fire puts a damage effect on it and ticks it until the outcome can be read.
class PlanetFire : public GameContentTest {
protected:
    void SetUp() override
    {
        GameContentTest::SetUp();
        std::ifstream file(sourceDir() / "Game Data/scripts/server/planet.as");
        std::stringstream source;
        source << file.rdbuf();
        AngelScript::asIScriptModule* module = scriptState.serverEngine->GetModule("planet", AngelScript::asGM_ALWAYS_CREATE);
        module->AddScriptSection("planet", source.str().c_str(), source.str().size());
        // A negative result means the script did not compile; the assertion then leaves SetUp
        // before any hook is bound to a module without code.
        ASSERT_GE(module->Build(), 0) << log.text();
        bindObjectScriptHooks();
        appState.gameStarted.store(true); // the hooks are asked only while a game runs
        g = &makeGalaxy({{0, 0, 0}});
        shooter = addObject(g->getSystem(0), {0, 0, 0});
        owner = empires.add(1, L"Settlers");
    }
    void TearDown() override
    {
        // Lowered before the hooks are unbound, the reverse of SetUp, so that no hook is asked for
        // while its binding is being taken away.
        appState.gameStarted.store(false);
        unbindObjectScriptHooks();
        GameContentTest::TearDown();
    }

    // The planet comes back with a reference added for the test, which each test gives back with
    // releaseObject at its end.
    objHabitation* settledPlanet(float people)
    {
        auto* planet = new objHabitation(nullptr, owner);
        planet->radius = 5;
        planet->position.set(40, 0, 0);
        planet->setParent(g->getSystem(0));
        planet->setStructureSpace(4);
        planet->modPopulation(owner, people);
        planet->addRef();
        return planet;
    }

    // One shot of the default weapons' damage effect, run out on the planet.
    void fire(objHabitation* planet, float amount)
    {
        planet->addTimedEffect({findEffectByName(L"Damage"), {amount}}, 0, 0, shooter, nullptr, nullptr, TEF_None);
        // Ends as soon as the effect is used up, and after ten ticks (2.5 seconds of game time) at
        // the latest, so an effect that never runs out cannot hang the test.
        for (int i = 0; i < 10 && planet->timedEffectCount() > 0; ++i)
            planet->tick(0.25f);
        for (int i = 0; i < 4; ++i) // time for an abandonment to take place
            planet->tick(0.25f);
    }
    // Having no owner and having one that is not a valid empire both count as abandoned.
    bool abandoned(const objHabitation* planet) { return !planet->getOwner() || !planet->getOwner()->isValid(); }

    GameEmpires empires;
    objGalaxy* g = nullptr;
    CountingObject* shooter = nullptr;
    empire* owner = nullptr;
};

TEST_F(PlanetFire, APlanetWithoutStructuresLosesItsPeopleAndIsAbandonedNotDestroyed)
{
    objHabitation* planet = settledPlanet(2);
    fire(planet, 50);
    EXPECT_NEAR(planet->getPopulation(), 1, 1e-3) << "fifty points of fire kill one of its people";
    EXPECT_EQ(planet->getOwner(), owner);
    EXPECT_TRUE(planet->isUnderAttack()) << "its owner learns of the attack";

    // At the fifty points a person seen above, 500 would kill ten, far more than the one left.
    fire(planet, 500);
    EXPECT_LE(planet->getPopulation(), 0);
    EXPECT_TRUE(abandoned(planet)) << "with its people gone it is abandoned";
    EXPECT_TRUE(planet->isValid());
    EXPECT_FALSE(planet->getFlag(objQueueDestroy)) << "weapons never destroy the world itself";
    planet->setOwner(nullptr);
    releaseObject(planet);
}

TEST_F(PlanetFire, FireBeyondTheLastStructureAbandonsTheWorldButLeavesItStanding)
{
    objHabitation* planet = settledPlanet(5);
    ASSERT_NE(findSubSystemDef(L"Mine"), nullptr);
    planet->addStructure(findSubSystemDef(L"Mine"));
    // Checked before the shot, so that the zero afterwards can only come from losing the Mine.
    ASSERT_EQ(planet->getStructureTotal(), 1u) << "a structure to take the fire";
    fire(planet, 1e6f);
    EXPECT_EQ(planet->getStructureTotal(), 0u) << "the structure took the hit and broke";
    EXPECT_TRUE(planet->isValid());
    EXPECT_FALSE(planet->getFlag(objQueueDestroy));
    EXPECT_TRUE(abandoned(planet)) << "a world without structures is given up";
    planet->setOwner(nullptr);
    releaseObject(planet);
}

} // namespace
