// The computer player's view of its empire: an empire of more objects than one thought looks at is walked a slice a
// thought, each going on where the last one stopped, until the whole walk ends; the thoughts in between use the
// last whole walk's view, without the planets the empire has lost since.
#include <gtest/gtest.h>

#include <string>

#include "empire/empire.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "universe/habitation.h"
#include "universe/solar_system.h"

namespace qvtest {
namespace {

constexpr int extraPlanets = 2400; // with the fixture's planet and ship, three slices of a thousand objects

class AiRoster : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        for (int i = 0; i < extraPlanets; ++i) {
            auto* world = new objHabitation(nullptr, one);
            world->position = {float(i % 50) * 10.f, 0, float(i / 50) * 10.f};
            world->setParent(home);
        }
    }

    // The game's own play module ahead of the snippet, which runs `thoughts` gathers of `one`'s holdings on one
    // roster (`view` is the last of them) and then `check`.
    int afterThoughts(int thoughts, const std::string& check, const std::string& between = "")
    {
        const std::string play = readFileBytes(sourceDir() / "Game Data/scripts/server/ai_play.as");
        const std::string body = "Empire@ emp = planet.getOwner();\n"
                                 "Roster@ r = rosterOf(emp, 10.f);\n"
                                 "Holdings@ view;\n"
                                 "for (int t = 0; t < " + std::to_string(thoughts) + "; ++t) {\n" + between +
                                 "\n  @view = Holdings();\n  view.gather(emp, r);\n}\n" + check;
        return run(true, body, nullptr, play);
    }
};

TEST_F(AiRoster, AWalkTakesASliceAThoughtAndItsViewHoldsUntilTheNextWalkEnds)
{
    ASSERT_EQ(one->ownedObjectCount(), size_t(extraPlanets + 2));
    const int all = extraPlanets + 1;
    struct Case {
        const char* name;
        int thoughts;
        std::string check;
        int expected;
    } cases[] = {
        {"the first thought looks at a thousand objects", 1, "return r.walked ? -1 : int(r.cursor);", 1000},
        {"before a whole walk the view is the walk so far", 2,
         "return int(view.planets.length()) >= 1998 && int(view.planets.length()) <= 2000 ? 1 : 0;", 1},
        {"the third thought ends the walk, every planet seen once", 3,
         "return r.walked && r.cursor == 0 ? int(view.planets.length()) : -1;", all},
        {"the next walk has begun and the last whole one is the view", 4,
         "return int(r.cursor) * 10000 + int(view.planets.length());", 1000 * 10000 + all},
        {"a whole walk later the view is as full", 6, "return int(view.planets.length());", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afterThoughts(c.thoughts, c.check), c.expected) << log();
    }
}

TEST_F(AiRoster, APlanetLostBetweenWalksLeavesTheViewAtOnce)
{
    // After the third thought's whole walk, the fixture's planet goes to the other empire.
    const int all = extraPlanets + 1;
    EXPECT_EQ(afterThoughts(4, "return int(view.planets.length());",
                            "if (t == 3) planet.setOwner(foreign.getOwner());"),
              all - 1);
}

TEST_F(AiRoster, AMindKeepsItsRosterWhileItsClockGoesOnAndGetsAFreshOneOtherwise)
{
    const std::string body = "Empire@ emp = planet.getOwner();\n"
                             "Roster@ first = rosterOf(emp, 10.f);\n"
                             "first.cursor = 7;\n"
                             "int kept = rosterOf(emp, 13.f) is first ? 1 : 0;\n"
                             "int back = rosterOf(emp, 2.f) is first ? 1 : 0;\n"
                             "Roster@ second = rosterOf(emp, 5.f);\n"
                             "int idle = rosterOf(emp, 500.f) is second ? 1 : 0;\n"
                             "int other = rosterOf(foreign.getOwner(), 5.f) is rosterOf(emp, 502.f) ? 1 : 0;\n"
                             "return kept * 1000 + back * 100 + idle * 10 + other;";
    const std::string play = readFileBytes(sourceDir() / "Game Data/scripts/server/ai_play.as");
    EXPECT_EQ(run(true, body, nullptr, play), 1000) << "kept while the clock goes on; fresh after it went back, "
                                                       "after a long idle spell, and for another empire";
}

} // namespace
} // namespace qvtest
