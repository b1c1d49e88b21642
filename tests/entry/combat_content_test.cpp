// Armed ships of the game's own content in one system: they pick enemies, fire their mass drivers on the drivers'
// reload, and the slugs damage what they hit, never a ship of their own side.
#include "design/hull_draft.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "tests/empire/empire_fixture.h"
#include "tests/entry/game_content_fixture.h"
#include "universe/hulled.h"
#include "universe/sys_ref.h"

using namespace qvtest;

namespace {

class CombatContent : public GameContentTest {
protected:
    // A hull with one mass driver, for `owner`.
    hull_list* gunboat(empire* owner)
    {
        hullDraft draft;
        draft.scale = 2;
        draft.entries.push_back({findSubSystemDef(L"Hull"), 1.f, {0, 0}, -1});
        draft.entries.push_back({findSubSystemDef(L"MassDriver"), 0.25f, {1.5f, 0}, -1});
        return new hull_list(draft, owner, true);
    }
    objHulled* ship(generic_object* system, empire* owner, hull_list* design, float x)
    {
        auto* made = new objHulled(nullptr, owner, design);
        made->position.set(x, 0, 0);
        made->setParent(system);
        made->addRef(); // read after a death too; released by the test
        return made;
    }
    static float hitPoints(const objHulled& s)
    {
        float total = 0;
        for (int i = 0; s.subsystemRecord(i); ++i)
            total += s.subsystemRecord(i)->HP;
        return total;
    }
};

TEST_F(CombatContent, MassDriversDamageEnemiesOnTheirReload)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    empire* red = empires.add(1, L"Red");
    empire* blue = empires.add(2, L"Blue");
    red->setEnemy(blue, true);
    blue->setEnemy(red, true);
    hull_list* redDesign = gunboat(red);
    hull_list* blueDesign = gunboat(blue);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    galaxyLive.store(true); // systems count who is present from now on
    generic_object* system = g.getSystem(0);
    objHulled* attacker = ship(system, red, redDesign, 0);
    objHulled* wingman = ship(system, red, redDesign, -20);
    objHulled* victim = ship(system, blue, blueDesign, 60);
    g.finishSetup(false);
    redDesign->drop(); // the ships hold them
    blueDesign->drop();
    const float attackerFull = hitPoints(*attacker), wingmanFull = hitPoints(*wingman);
    const float victimFull = hitPoints(*victim);
    ASSERT_GT(victimFull, 0);

    // Ten seconds of the system's processing: the links find their neighbours, then a few reloads of two seconds.
    double now = 0;
    for (int step = 0; step < 200 && victim->isValid(); ++step) {
        now += 0.05;
        setGameTime(now);
        system->tick(0.05f);
    }

    EXPECT_LT(hitPoints(*victim), victimFull) << "the red slugs hit the blue ship";
    EXPECT_EQ(hitPoints(*wingman), wingmanFull) << "no red slug hit a red ship";
    EXPECT_LE(hitPoints(*attacker), attackerFull);
    for (generic_object* s : std::vector<generic_object*>{attacker, wingman, victim}) {
        s->setOwner(nullptr); // the empires go first
        releaseObject(s);
    }
}

} // namespace
