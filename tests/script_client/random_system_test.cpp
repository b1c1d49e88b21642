// The map scripts' random system: a uniform draw among the galaxy's children that answers only systems.
#include <gtest/gtest.h>

#include <set>

#include "foundation/random.h"
#include "script_client/internal/client_script_api.h"
#include "tests/universe/universe_fixture.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

namespace {

// Checks getRandomSystem against small galaxies that each test builds and installs in the global
// universeState, which is how the function under test finds them. Teardown sets currentGalaxy back
// to null before the base fixture tears down, so the global does not go on pointing to a test's
// galaxy.
class RandomSystem : public qvtest::UniverseTest {
protected:
    void TearDown() override
    {
        universeState.currentGalaxy = nullptr;
        UniverseTest::TearDown();
    }
};

TEST_F(RandomSystem, DrawsEveryChildAndAnswersNullForOneThatIsNoSystem)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {1000, 0, 0}});
    addObject(&g, {500, 0, 0}); // something in deep space
    universeState.currentGalaxy = &g;
    // A fixed seed for this thread's generator repeats the same draws in each run, so the counts
    // below do not hang on luck.
    mtSeed(threadRandom(), 7);
    std::set<const solarSystem*> drawn;
    int nulls = 0;
    for (int i = 0; i < 200; ++i) {
        const solarSystem* s = getRandomSystem();
        if (s)
            drawn.insert(s);
        else
            ++nulls;
    }
    EXPECT_EQ(drawn.size(), 2u);
    for (const solarSystem* s : drawn)
        EXPECT_EQ(s->getParent(), &g);
    EXPECT_GT(nulls, 0) << "the deep-space child is drawn too, and is not a system";
}

TEST_F(RandomSystem, AGalaxyWithoutChildrenOrNoGalaxyGivesNull)
{
    // No galaxy has been set in this test yet, so this call covers the null galaxy and the next
    // one an empty galaxy.
    EXPECT_EQ(getRandomSystem(), nullptr);
    universeState.currentGalaxy = &makeGalaxy({});
    EXPECT_EQ(getRandomSystem(), nullptr);
}

} // namespace
