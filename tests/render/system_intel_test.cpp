// What a system group reads from a system, computed without a scene: rings, presence, colours, the throttle and the
// icon, and the attack warning across systems.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/localisation.h"
#include "foundation/random.h"
#include "render/objects/internal/attack_warning.h"
#include "render/objects/render_state.h"
#include "render/objects/internal/system_intel.h"
#include "tests/empire/empires_in_universe.h"
#include "universe/system_stats.h"

namespace {

constexpr float degree = 0.0872664675f / 5.f;

class SystemIntel : public qvtest::EmpiresInUniverse {
protected:
    void SetUp() override
    {
        EmpiresInUniverse::SetUp();
        makeGalaxy({{0, 0, 0}});
        system = galaxy->getSystem(0);
        state = new SystemRenderStateAccess(system);
        red->color = 0xFFFF0000;
        blue->color = 0xFF0000FF;
        green->color = 0xFF00FF00;
    }
    void TearDown() override
    {
        state->drop();
        EmpiresInUniverse::TearDown();
    }
    // An entry of the system's table: presence value, planets, military and civil strength.
    void present(empire* e, float presence, int planets, float military, float civil = 0)
    {
        Stats& entry = system->getStats()->get(e);
        entry.value(L"prs") = presence;
        entry.planetCount = planets;
        entry.militaryStrength = military;
        entry.civilStrength = civil;
    }

    solarSystem* system = nullptr;
    SystemRenderStateAccess* state = nullptr;
};

// Slots keep descending strength; an equal value goes after the one there; a fifth weaker one is dropped.
TEST_F(SystemIntel, RingSlotsKeepTheFourStrongest)
{
    empire* extra = empires->add(4, L"Grey");
    addEmpireRing(*state, red, 5);
    addEmpireRing(*state, blue, 9);
    addEmpireRing(*state, green, 5);
    addEmpireRing(*state, extra, 7);
    const empire* order[] = {blue, extra, red, green};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state->rings[i].owner, order[i]) << i;
    EXPECT_EQ(state->rings[0].colour, 0xFF0000FFu) << "the slot takes its empire's colour";
    addEmpireRing(*state, red, 1); // weaker than all four
    EXPECT_EQ(state->rings[3].owner, green);
    resetEmpireRings(*state);
    for (const auto& ring : state->rings) {
        EXPECT_EQ(ring.owner, nullptr);
        EXPECT_EQ(ring.strength, 0);
    }
    EXPECT_EQ(state->rings[0].colour, 0xFF0000FFu) << "colours stay";
}

// Arcs in empire-ID order: 12 takes 5 degrees, 1 takes the 0.35 minimum (1.75 degrees) and the next ring starts
// on the next multiple of 5 degrees; rings ending beyond a full turn are scaled to end exactly there.
TEST_F(SystemIntel, RingLayoutFollowsEmpireIdsInFiveDegreeSteps)
{
    const struct {
        float redStrength, blueStrength;
        float redStart, redEnd, blueStart, blueEnd;
    } cases[] = {
        {12, 0, 0, 5, 5, 5},
        {1, 12, 0, 1.75f, 5, 10},
        {12, 1, 0, 5, 5, 6.75f},
        {7.2f, 24, 0, 3, 5, 15},
    };
    for (const auto& c : cases) {
        resetEmpireRings(*state);
        if (c.blueStrength > 0)
            addEmpireRing(*state, blue, c.blueStrength); // the stronger slot first: layout reorders by ID
        addEmpireRing(*state, red, c.redStrength);
        layoutEmpireRings(*state);
        const auto& r = state->rings;
        EXPECT_EQ(r[0].owner, red) << "lower ID first";
        EXPECT_NEAR(r[0].startAngle / degree, c.redStart, 1e-3) << c.redStrength;
        EXPECT_NEAR(r[0].endAngle / degree, c.redEnd, 1e-3) << c.redStrength;
        EXPECT_NEAR(r[1].startAngle / degree, c.blueStart, 1e-3) << c.blueStrength;
        EXPECT_NEAR(r[1].endAngle / degree, c.blueEnd, 1e-3) << c.blueStrength;
    }
    resetEmpireRings(*state);
    addEmpireRing(*state, red, 12.f * 60); // 300 degrees
    addEmpireRing(*state, blue, 12.f * 30); // 150 degrees from 300
    layoutEmpireRings(*state);
    EXPECT_NEAR(state->rings[3].endAngle, 6.28318530718f, 1e-4) << "scaled to end at a full turn";
    const auto& r = state->rings;
    EXPECT_NEAR((r[0].endAngle - r[0].startAngle) / (r[1].endAngle - r[1].startAngle), 2.f, 1e-3)
        << "every arc scaled alike";
}

// Presence: the strongest foreign empire, the viewer's score, the alert and the ring values.
TEST_F(SystemIntel, PresenceFindsTheStrongestForeignEmpire)
{
    red->playerControlled = true;
    red->addEnemy(blue);
    {
        const PresenceAnalysis empty = analysePresence(*system->getStats(), red, state);
        EXPECT_EQ(empty.strongest, nullptr) << "an empty table";
        EXPECT_FALSE(empty.alert);
        EXPECT_EQ(empty.viewerScore, 0) << "the viewer with nothing is never dominant";
        EXPECT_EQ(state->rings[0].owner, nullptr) << "and no ring";
    }
    present(green, 1, 1, 0);  // W 12
    present(blue, 1, 0, 12);  // W 12, an armed enemy
    present(red, 0.05f, 3, 40); // below the presence cut: skipped
    PresenceAnalysis p = analysePresence(*system->getStats(), red, state);
    StatsTable& table = *system->getStats();
    const empire* first = nullptr;
    for (size_t i = 0; i < table.size() && !first; ++i)
        if (table.at(i).emp == green || table.at(i).emp == blue)
            first = table.at(i).emp;
    EXPECT_EQ(p.strongest, first) << "equal W: the first in table order stays";
    EXPECT_EQ(p.bestScore, 12);
    EXPECT_FALSE(p.alert) << "the viewer is not present";
    empire* second = first == green ? blue : green;
    second->playerControlled = true;
    p = analysePresence(*system->getStats(), red, nullptr);
    EXPECT_EQ(p.strongest, second) << "a human-played empire wins a tie against a computer one";
    second->playerControlled = false;
    present(red, 1, 2, 0); // W 24, unarmed, with an armed enemy present
    resetEmpireRings(*state);
    p = analysePresence(*system->getStats(), red, state);
    EXPECT_TRUE(p.alert);
    EXPECT_EQ(p.viewerScore, 24);
    int rings = 0;
    for (const auto& ring : state->rings)
        rings += ring.owner != nullptr;
    EXPECT_EQ(rings, 3);
}

// Without a foreign empire the viewer's presence value is its score.
TEST_F(SystemIntel, AloneTheViewersPresenceDecides)
{
    present(red, 2.5f, 0, 0);
    const PresenceAnalysis p = analysePresence(*system->getStats(), red, nullptr);
    EXPECT_EQ(p.strongest, nullptr);
    EXPECT_EQ(p.bestScore, 0);
    EXPECT_EQ(p.viewerScore, 2.5f);
}

// The system colour: the dominant empire's colour unblended when it holds everything, else blended toward white by
// its share; the alpha fades near the system and is 0 (never negative) inside it.
TEST_F(SystemIntel, SystemColourBlendsByTheDominantShare)
{
    auto counts = [](unsigned dp, unsigned ds, unsigned ts, unsigned tp, unsigned unclaimed) {
        PresenceCounts c;
        c.dominantPlanets = dp;
        c.dominantShips = ds;
        c.totalShips = ts;
        c.totalPlanets = tp;
        c.unclaimedPlanets = unclaimed;
        return c;
    };
    const struct {
        const char* what;
        bool dominant;
        PresenceCounts c;
        bool ownedSeen;
        float distance;
        unsigned colour;
    } cases[] = {
        {"nothing seen", true, counts(0, 0, 0, 0, 0), false, 1000, 0x64FFFFFF},
        {"holds everything", true, counts(2, 3, 3, 3, 1), true, 1000, 0xC8FF0000},
        {"no planets: 0.1 per ship", true, counts(0, 4, 10, 0, 0), true, 1000, 0xC8FF9999},
        {"half the planets, no ships", true, counts(1, 0, 0, 2, 0), true, 1000, 0xC8FF8080},
        {"no dominant empire", false, counts(1, 1, 1, 1, 0), true, 1000, 0xC8FFFFFF},
        {"near: alpha fades", true, counts(2, 3, 3, 3, 1), true, 100, 0x64FF0000},
        {"inside: transparent", true, counts(2, 3, 3, 3, 1), true, -50, 0x00FF0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemColour(c.dominant ? red : nullptr, c.c, c.ownedSeen, c.distance, 80.f), c.colour) << c.what;
}

// Near the system the plane is mostly grey; from 6 radii away it has the system's colour.
TEST_F(SystemIntel, PlaneColourGreysNearTheSystem)
{
    EXPECT_EQ(planeColour(0xC8FF0000, 480, 80), 0xC8FF0000u);
    EXPECT_EQ(planeColour(0xC8FF0000, 0, 80), 0xEFFFB3B3u) << "70% opaque grey of the brightest channel";
}

// The delay grows with the distance toward half a second; a crowd in deep space waits (count - 106) / 15 ms.
TEST_F(SystemIntel, ThrottleDelays)
{
    const struct {
        float distance;
        unsigned ms;
    } cases[] = {{3500, 45}, {35000, 250}, {1e9f, 499}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(throttleDelay(c.distance, 35000), c.ms) << c.distance;
    EXPECT_LT(throttleDelay(1e30f, 35000), 501u);
    EXPECT_EQ(deepSpaceDelay(106), 0u);
    EXPECT_EQ(deepSpaceDelay(136), 2u);
    mtSeed(threadRandom(), 7);
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        const int j = throttleJitter();
        ASSERT_TRUE(j >= -1 && j <= 1) << j;
        seen[j + 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(SystemIntel, IconNamesTellTheHold)
{
    const struct {
        unsigned dominantPlanets, totalPlanets, dominantShips;
        const wchar_t* name;
    } cases[] = {
        {0, 0, 0, L"emptyEmpty"},  {1, 3, 0, L"emptyFringe"}, {2, 3, 1, L"scoutColony"},
        {3, 3, 49, L"scoutSector"}, {0, 2, 50, L"armyEmpty"},  {4, 4, 120, L"armySector"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iconMaterialName(c.dominantPlanets, c.totalPlanets, c.dominantShips), c.name) << c.name;
}

// Two systems attacked in consecutive frames: the first warns, the second is held back by the six-frame cooldown
// and sends once it runs out while its attack lasts; an attack that ends and starts again warns again.
TEST(AttackWarning, TheCooldownHoldsASecondWarningBackUntilItEnds)
{
    resetAttackWarningCooldown();
    AttackWarningState first, second;
    EXPECT_FALSE(stepAttackWarning(first, true, false)) << "nothing while the game does not run";
    EXPECT_TRUE(first.warned);
    first = {};
    EXPECT_TRUE(stepAttackWarning(first, true, true));
    lowerAttackWarningCooldownByFrame();
    EXPECT_FALSE(stepAttackWarning(second, true, true)) << "cooldown";
    EXPECT_TRUE(second.warned) << "marked as warned";
    for (int frame = 0; frame < 4; ++frame) {
        lowerAttackWarningCooldownByFrame();
        EXPECT_FALSE(stepAttackWarning(second, true, true)) << frame;
        EXPECT_FALSE(stepAttackWarning(first, true, true)) << "the first warns once per attack";
    }
    lowerAttackWarningCooldownByFrame();
    EXPECT_EQ(attackWarningCooldown(), 0u);
    EXPECT_TRUE(stepAttackWarning(second, true, true)) << "held back, sent once the cooldown ends";
    EXPECT_FALSE(stepAttackWarning(second, true, true));
    for (int frame = 0; frame < 6; ++frame)
        lowerAttackWarningCooldownByFrame();
    EXPECT_FALSE(stepAttackWarning(first, false, true));
    EXPECT_FALSE(first.warned) << "the attack ended";
    EXPECT_TRUE(stepAttackWarning(first, true, true)) << "a new attack warns again";
    resetAttackWarningCooldown();
}

// The system's name is shown as written: a '#' in it cannot open a link or a colour of its own.
TEST(AttackWarning, TheNameIsEscapedInsideTheLink)
{
    const std::wstring text = attackWarningText(42, L"Evil#link:o7#");
    EXPECT_EQ(text.rfind(L"#col:red##link:o42#", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(L"Evil##link:o7##"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 11), L"#link##col#");
}

} // namespace
