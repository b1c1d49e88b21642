// Timed effects on universe objects: a dying star damages its system after delays by distance, system effects
// reach those who enter and end when they leave, and every effect lets go of its objects.
#include "design/effects.h"
#include "tests/universe/universe_fixture.h"
#include "universe/star.h"

using namespace qvtest;

namespace {

class TimedEffects : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        installUniverseEffectLink();
        registerEffect(L"star_damage");
        registerEffect(L"nebula");
        gameStarted.store(true);
    }
    void TearDown() override
    {
        gameStarted.store(false);
        UniverseTest::TearDown();
        clearEffects();
        effectLink.install(nullptr);
    }
};

TEST_F(TimedEffects, ADyingStarsDamageReachesEachNeighbourAfterItsDistance)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* star = new objStar();
    star->setParent(g.getSystem(0));
    CountingObject* near = addObject(g.getSystem(0), {50, 0, 0});
    CountingObject* far = addObject(g.getSystem(0), {0, 0, 150});
    star->kill(false);
    ASSERT_EQ(near->timedEffectCount(), 1u);
    ASSERT_EQ(far->timedEffectCount(), 1u);
    // Delays of 1 s and 3 s, then 10 s of effect each.
    for (int i = 0; i < 11; ++i)
        near->tick(1.f), far->tick(1.f);
    EXPECT_EQ(near->timedEffectCount(), 0u);
    EXPECT_EQ(far->timedEffectCount(), 1u);
    for (int i = 0; i < 2; ++i)
        far->tick(1.f);
    EXPECT_EQ(far->timedEffectCount(), 0u);
}

TEST_F(TimedEffects, SystemEffectsReachThoseWhoEnterAndEndWhenTheyLeave)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {1000, 0, 0}});
    EffectValue nebula;
    nebula.definition = findEffectByName(L"nebula");
    g.getSystem(0)->addEffect(nebula);
    CountingObject* ship = addObject(g.getSystem(0), {});
    EXPECT_EQ(ship->timedEffectCount(), 1u);
    ship->setParent(g.getSystem(1));
    ship->tick(0.1f);
    EXPECT_EQ(ship->timedEffectCount(), 0u) << "ended on leaving, freed at the next tick";
    g.getSystem(0)->removeEffect(L"nebula");
    ship->setParent(g.getSystem(0));
    EXPECT_EQ(ship->timedEffectCount(), 0u);
}

} // namespace
