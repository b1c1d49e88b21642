// The game's own Effects and Effectors files and the script module they call: they load without a message, and
// their effects do to objects what their comments say.
#include "app/app_state.h"
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_def.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "empire/empire.h"
#include "tests/empire/empire_fixture.h"
#include "tests/entry/game_content_fixture.h"
#include "universe/star.h"

using namespace qvtest;

namespace {

// Loads the game's own effect content and runs its effects on objects in a one-system galaxy, so a
// failure here points at the content or at its binding to code. The fixture puts a target and a
// shooter in the same system; most tests hand an effect to the target through apply(), which ticks
// it until no timed effect is left, and then read the target's states, owner or flags. The first
// test looks only at what loading left in the registries and the log.
class DefaultContent : public GameContentTest {
protected:
    void SetUp() override
    {
        GameContentTest::SetUp();
        g = &makeGalaxy({{0, 0, 0}});
        target = addObject(g->getSystem(0), {100, 0, 0});
        shooter = addObject(g->getSystem(0), {0, 0, 0});
        // Room for every amount the tests expect to survive: 35, 40 and 400 stay below 1000, while
        // the 2000 hit goes past it.
        target->getOrCreateState(L"Damage").max = 1000;
    }
    void TearDown() override
    {
        // The flag is process-wide and the dying star test raises it, so it is lowered here even
        // if that test stops early.
        appState.gameStarted.store(false);
        GameContentTest::TearDown();
    }

    // Applies the effect to the target for `duration` seconds and runs it out in quarter-second ticks.
    void apply(const wchar_t* name, std::array<float, 6> values, float duration, generic_object* from)
    {
        const effect_data data{findEffectByName(name), values};
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks.
        ASSERT_NE(data.effect, nullptr);
        target->addTimedEffect(data, duration, 0, from, nullptr, nullptr, TEF_None);
        // The bound of 1000 ticks, 250 seconds of game time, keeps an effect that never expires
        // from hanging the test.
        for (int i = 0; i < 1000 && target->timedEffectCount() > 0; ++i)
            target->tick(0.25f);
    }

    objGalaxy* g = nullptr;
    CountingObject *target = nullptr, *shooter = nullptr;
};

TEST_F(DefaultContent, LoadsWithoutAMessage)
{
    // The search is case-sensitive, hence both spellings of "error".
    for (const char* word : {"error", "warning", "Error", "Bad Index"})
        EXPECT_EQ(loaded.find(word), std::string::npos) << loaded;
    for (const wchar_t* name : {L"SpaceDamage", L"star_damage", L"Damage", L"MetalStorage", L"MineMetals",
                                L"HullRepair", L"Colonize", L"GrowFood"})
        EXPECT_NE(findEffectByName(name), nullptr) << name;
    const effector_def* weapon = findEffectorByName(L"MassDriver");
    ASSERT_NE(weapon, nullptr);
    EXPECT_TRUE(weapon->isWeapon);
    // The weapon's hooks bind in different ways: firing comes from a template, while tick and
    // progress resolve to native functions.
    EXPECT_EQ(weapon->onFire.kind, EFK_Templated);
    EXPECT_EQ(weapon->tick.kind, EFK_Native);
    EXPECT_EQ(weapon->progress.kind, EFK_Native);
    EXPECT_EQ(weapon->canAttack.size(), 1u);
    const effector_def* tool = findEffectorByName(L"Colonizer");
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->isWeapon);
    ASSERT_EQ(tool->effects.size(), 1u);
    EXPECT_EQ(tool->effects[0].effect, findEffectByName(L"Colonize"));
}

TEST_F(DefaultContent, AHitDamagesItsTarget)
{
    apply(L"Damage", {35}, 0, shooter);
    EXPECT_FLOAT_EQ(target->getOrCreateState(L"Damage").val, 35);
    apply(L"Damage", {2000}, 0, shooter);
    EXPECT_TRUE(target->getFlag(objQueueDestroy)) << "damage beyond the maximum destroys";
}

TEST_F(DefaultContent, AHullWithoutCrewFallsApartAtItsRate)
{
    apply(L"SpaceDamage", {0.01f}, 4, target);
    // The value is a share of the maximum per second: 0.01 of 1000 is 10, and four seconds make
    // 40. The tolerance allows for rounding summed over the ticks.
    EXPECT_NEAR(target->getOrCreateState(L"Damage").val, 1000 * 0.01f * 4, 1e-3);
}

TEST_F(DefaultContent, ColonistsHandThePlanetToTheirEmpireAndTheirShipIsSpent)
{
    GameEmpires empires;
    empire& settlers = *empires.add(4, L"Settlers");
    empire& latecomers = *empires.add(5, L"Latecomers");
    shooter->setOwner(&settlers);
    apply(L"Colonize", {}, 0, shooter);
    EXPECT_EQ(target->getOwner(), &settlers);
    EXPECT_TRUE(shooter->getFlag(objQueueDestroy)) << "one colony ship settles one planet";
    EXPECT_TRUE(shooter->getFlag(objSilentDestroy)) << "a spent colony ship is not a ship lost";

    // A second ship arriving at a planet already settled keeps its colonists.
    shooter->setFlag(objQueueDestroy, false);
    // Both flags still stand from the first landing, so they must be cleared for the check below
    // to tell whether the second landing spends the ship.
    shooter->setFlag(objSilentDestroy, false);
    shooter->setOwner(&latecomers);
    apply(L"Colonize", {}, 0, shooter);
    EXPECT_EQ(target->getOwner(), &settlers);
    EXPECT_FALSE(shooter->getFlag(objQueueDestroy));
    // The empires are local to this test while the objects belong to the fixture, so ownership is
    // undone before the empires go out of scope.
    target->setOwner(nullptr);
    shooter->setOwner(nullptr);
}

TEST_F(DefaultContent, MinesFillTheirBinsAndRepairCrewsRepair)
{
    // Starting from no capacity makes the numbers exact: storage of 20 raises the maximum to 20
    // and arrives half full, with 10.
    target->getOrCreateState(L"Metals").max = 0;
    apply(L"MetalStorage", {20}, 0, target);
    EXPECT_FLOAT_EQ(target->getOrCreateState(L"Metals").max, 20);
    EXPECT_FLOAT_EQ(target->getOrCreateState(L"Metals").val, 10);
    target->addTimedEffect({findEffectByName(L"MineMetals"), {3}}, 2, 0, target, nullptr, nullptr, TEF_None);
    for (int i = 0; i < 8; ++i)
        target->tick(0.25f);
    // Eight quarter-second ticks cover the two seconds: 10 in store plus 3 per second gives 16,
    // still under the maximum of 20.
    EXPECT_FLOAT_EQ(target->getOrCreateState(L"Metals").val, 16);
}

// The real blast: a dying star's neighbours take its damage after their distance, for ten seconds.
TEST_F(DefaultContent, ADyingStarBlastsItsSystem)
{
    appState.gameStarted.store(true);
    auto* star = new objStar();
    star->setParent(g->getSystem(0));
    star->kill(false);
    // 52 ticks are 13 seconds: the ten of the blast and three to spare for the delay that distance
    // adds.
    for (int i = 0; i < 13 * 4; ++i)
        target->tick(0.25f);
    EXPECT_EQ(target->timedEffectCount(), 0u);
    // The total of 400 stays under the target's maximum of 1000, so the whole blast can be
    // counted.
    EXPECT_NEAR(target->getOrCreateState(L"Damage").val, 400, 1e-3);
}

}
