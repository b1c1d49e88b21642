// Ships of the game's own content in one system: armed ones pick enemies, fire their mass drivers on the drivers'
// reload and hit only the other side, hunt a target down when ordered to and defend their system by themselves;
// planets fire their batteries in an attack; colony ships settle free planets, or planets their empire marked.
#include <algorithm>
#include <functional>

#include "app/app_state.h"
#include "design/hull_draft.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/colonize_order.h"
#include "orders/object_ai.h"
#include "tests/empire/empire_fixture.h"
#include "tests/entry/game_content_fixture.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/sys_ref.h"

using namespace qvtest;

namespace {

class CombatContent : public GameContentTest {
protected:
    // Red and Blue, at war when `atWar`.
    void makeEmpires(GameEmpires& empires, bool atWar)
    {
        red = empires.add(1, L"Red");
        blue = empires.add(2, L"Blue");
        red->setEnemy(blue, atWar);
        blue->setEnemy(red, atWar);
    }
    // Ticks the system in steps of 50 ms of game time, at most `seconds` long, until `done` holds.
    void runSystem(generic_object* system, double seconds, const std::function<bool()>& done = [] { return false; })
    {
        for (double end = now + seconds; now < end && !done();) {
            now += 0.05;
            setGameTime(now);
            system->tick(0.05f);
        }
    }
    // A hull for `owner` with one subsystem of the given kind and size besides its frame (none for null).
    hull_list* hullWith(empire* owner, const wchar_t* part, float size = 0.25f)
    {
        hullDraft draft;
        draft.scale = 2;
        draft.entries.push_back({findSubSystemDef(L"Hull"), 1.f, {0, 0}, -1});
        if (part)
            draft.entries.push_back({findSubSystemDef(part), size, {1.5f, 0}, -1});
        return new hull_list(draft, owner, true);
    }
    // A hull with one mass driver of the given size, for `owner`.
    hull_list* gunboat(empire* owner, float gunSize = 0.25f) { return hullWith(owner, L"MassDriver", gunSize); }
    // A ship of the design at (x, 0, 0); with a thrust above 0 it flies on a free-flight mover.
    objHulled* ship(generic_object* system, empire* owner, hull_list* design, float x, float thrust = 0)
    {
        std::unique_ptr<MobileMover> mover;
        if (thrust > 0) {
            mover = std::make_unique<MobileMover>();
            mover->setThrust(thrust);
        }
        auto* made = new objHulled(std::move(mover), owner, design);
        if (thrust > 0)
            made->setBaseMass(1);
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

    empire* red = nullptr;
    empire* blue = nullptr;
    double now = 0;
};

TEST_F(CombatContent, MassDriversDamageEnemiesOnTheirReload)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    makeEmpires(empires, true);
    hull_list* redDesign = gunboat(red);
    hull_list* blueDesign = hullWith(blue, nullptr); // unarmed: every hit on a red ship would be red's own
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    appState.galaxyLive.store(true); // systems count who is present from now on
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
    runSystem(system, 10, [&] { return !victim->isValid(); });

    EXPECT_LT(hitPoints(*victim), victimFull) << "the red slugs hit the blue ship";
    EXPECT_EQ(victim->getOwner(), blue) << "its crew keeps a hit ship in its empire's hands";
    EXPECT_EQ(hitPoints(*wingman), wingmanFull) << "no red slug hit a red ship";
    EXPECT_EQ(hitPoints(*attacker), attackerFull);
    for (generic_object* s : std::vector<generic_object*>{attacker, wingman, victim}) {
        s->setOwner(nullptr); // the empires go first
        releaseObject(s);
    }
}

TEST_F(CombatContent, AnAttackOrderHuntsDownAndDestroysAnEnemyShip)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    makeEmpires(empires, true);
    hull_list* redDesign = gunboat(red, 1.f); // outguns the prey's repair crews
    redDesign->settings.orbits = false;        // holds its ground inside the system instead of circling
    hull_list* blueDesign = hullWith(blue, nullptr); // a hull with nothing to fire back
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    appState.galaxyLive.store(true);
    generic_object* system = g.getSystem(0);
    // Beyond the mass driver's reach, across the system: only the order brings the hunter close enough to fire.
    objHulled* hunter = ship(system, red, redDesign, -70, 20);
    objHulled* prey = ship(system, blue, blueDesign, 70);
    g.finishSetup(false);
    redDesign->drop();
    blueDesign->drop();
    ASSERT_NE(hunter->getAI(), nullptr);
    hunter->getAI()->setOrder(std::make_unique<attack_order>(false, prey, false), true);

    runSystem(system, 150, [&] { return !prey->isValid(); });
    runSystem(system, 0.25); // the order sees its target gone
    EXPECT_FALSE(prey->isValid()) << "the blue ship is destroyed";
    EXPECT_TRUE(hunter->isValid());
    EXPECT_FALSE(hunter->getAI()->hasOrderOfType(OrdT_Attack)) << "the attack ends with its target";
    for (generic_object* s : std::vector<generic_object*>{hunter, prey}) {
        s->setOwner(nullptr);
        releaseObject(s);
    }
}

TEST_F(CombatContent, AWarshipDefendsItsSystemByItsDesignsStandingOrder)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    makeEmpires(empires, true);
    hull_list* redDesign = gunboat(red, 1.f);
    redDesign->settings.orbits = false; // holds its ground inside the system instead of circling
    hull_list* blueDesign = hullWith(blue, nullptr);
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    appState.galaxyLive.store(true);
    generic_object* system = g.getSystem(0);
    objHulled* guard = ship(system, red, redDesign, -70, 20);
    g.finishSetup(false);
    redDesign->drop();
    ASSERT_NE(guard->getAI(), nullptr);
    ASSERT_TRUE(guard->getAI()->hasOrderOfType(OrdT_Defend)) << "an armed design stands guard by itself";
    runSystem(system, 2);

    objHulled* intruder = ship(system, blue, blueDesign, 70); // beyond the guns' reach: only the order closes in
    blueDesign->drop();
    runSystem(system, 150, [&] { return !intruder->isValid(); });
    EXPECT_FALSE(intruder->isValid()) << "the intruder is destroyed";
    runSystem(system, 30, [&] { return guard->getAI()->getOrderCount() == 1; });
    EXPECT_EQ(guard->getAI()->getOrder(0)->getType(), unsigned(OrdT_Defend)) << "back on guard";
    EXPECT_EQ(guard->getAI()->getOrderCount(), 1u);
    for (generic_object* s : std::vector<generic_object*>{guard, intruder}) {
        s->setOwner(nullptr);
        releaseObject(s);
    }
}

TEST_F(CombatContent, AnAttackingPlanetFiresItsBatteriesAtAnEnemyWithinTheirReach)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    makeEmpires(empires, true);
    hull_list* blueDesign = hullWith(blue, nullptr); // nothing to fire back with
    objGalaxy& g = makeGalaxy({{0, 0, 0}}, 200); // room for a ship beyond the battery's reach
    appState.galaxyLive.store(true);
    generic_object* system = g.getSystem(0);
    auto* fortress = new objHabitation(nullptr, red);
    fortress->radius = 5;
    fortress->setParent(system);
    fortress->setStructureSpace(4);
    fortress->modPopulation(red, 5);
    fortress->addRef();
    fortress->addStructure(findSubSystemDef(L"DefenseBattery"));
    ASSERT_EQ(fortress->getStructureTotal(), 1u);
    auto* unarmed = new objHabitation(nullptr, red);
    unarmed->radius = 5;
    unarmed->setParent(system);
    unarmed->position.set(0, 0, 40);
    unarmed->modPopulation(red, 5);
    unarmed->addRef();
    objHulled* nearby = ship(system, blue, blueDesign, 20);
    objHulled* faraway = ship(system, blue, blueDesign, -150);
    g.finishSetup(false);
    blueDesign->drop();
    const float nearFull = hitPoints(*nearby), farFull = hitPoints(*faraway);

    fortress->getAI()->setOrder(std::make_unique<attack_order>(false, faraway, false), true);
    runSystem(system, 0.2);
    EXPECT_FALSE(fortress->getAI()->hasOrderOfType(OrdT_Attack)) << "out of reach of a planet that cannot move";
    fortress->getAI()->setOrder(std::make_unique<attack_order>(false, nearby, false), true);
    runSystem(system, 5);
    EXPECT_LT(hitPoints(*nearby), nearFull) << "the battery hits the ship within its reach";
    EXPECT_EQ(hitPoints(*faraway), farFull);
    EXPECT_TRUE(fortress->getAI()->hasOrderOfType(OrdT_Attack)) << "it keeps firing while the target is in reach";
    unarmed->getAI()->setOrder(std::make_unique<attack_order>(false, nearby, false), true);
    runSystem(system, 0.2);
    EXPECT_FALSE(unarmed->getAI()->hasOrderOfType(OrdT_Attack)) << "a planet without weapons ends the attack";
    for (generic_object* s : std::vector<generic_object*>{fortress, unarmed, nearby, faraway}) {
        s->setOwner(nullptr);
        releaseObject(s);
    }
}

TEST_F(CombatContent, AColonyShipSettlesTheFreePlanetOfItsSystem)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    makeEmpires(empires, false);
    red->playerControlled = true; // only players keep a message log
    hull_list* design = hullWith(red, L"Colonizer");
    design->settings.orbits = false; // stays inside the system, where the test ticks it
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    appState.galaxyLive.store(true);
    generic_object* system = g.getSystem(0);
    auto world = [&](empire* owner, float x, float room) {
        auto* body = new objHabitation(nullptr, owner);
        body->radius = 5;
        body->position.set(x, 0, 0);
        body->setParent(system);
        body->setStructureSpace(room);
        if (owner)
            body->modPopulation(owner, 5);
        body->addRef();
        return body;
    };
    objHabitation* taken = world(blue, -30, 20); // the roomiest, but another empire's
    objHabitation* small = world(nullptr, -65, 2);
    objHabitation* large = world(nullptr, 65, 8); // beyond the colony pod's reach from the start
    objHulled* settler = ship(system, red, design, 0, 20);
    g.finishSetup(false);
    design->drop();
    ASSERT_NE(settler->getAI(), nullptr);
    settler->getAI()->appendOrder(std::make_unique<colonize_order>());

    bool claimedOnTheWay = false;
    runSystem(system, 150, [&] {
        claimedOnTheWay = claimedOnTheWay || red->isClaimed(large);
        return large->getOwner() == red;
    });
    runSystem(system, 1); // the tool order sees its work done; the settlers keep the planet

    EXPECT_EQ(large->getOwner(), red) << "the free planet with the most room is settled";
    EXPECT_EQ(large->getStructureTotal(), 2u) << "the pod unpacks into homes and a mine";
    EXPECT_FALSE(settler->isValid() && !settler->getFlag(objQueueDestroy)) << "the colony ship is spent";
    EXPECT_TRUE(claimedOnTheWay);
    EXPECT_FALSE(red->isClaimed(large)) << "the claim ends with the tool order";
    EXPECT_NE(small->getOwner(), red);
    EXPECT_EQ(taken->getOwner(), blue);
    std::vector<std::wstring> read;
    for (const empire::Message& m : red->getMessages())
        read.push_back(m.text);
    const std::wstring settled = L"#link:o" + std::to_wstring(large->getUID()) + L"#" + large->name;
    EXPECT_EQ(std::count_if(read.begin(), read.end(), [&](const std::wstring& t) { return t.rfind(settled, 0) == 0; }),
              1)
        << "the player reads of the world that the ship settled by itself";
    for (generic_object* s : std::vector<generic_object*>{settler, taken, small, large}) {
        s->setOwner(nullptr);
        releaseObject(s);
    }
}


TEST_F(CombatContent, WithoutAFreePlanetNearbyAColonyShipHeadsForTheNearestMarkedOne)
{
    ASSERT_EQ(loaded.find("rror"), std::string::npos) << loaded;
    GameEmpires empires;
    makeEmpires(empires, false);
    hull_list* design = hullWith(red, L"Colonizer");
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {500, 0, 0}, {900, 0, 0}});
    appState.galaxyLive.store(true);
    auto world = [&](unsigned systemIndex, empire* owner, float room) {
        auto* body = new objHabitation(nullptr, owner);
        body->radius = 5;
        body->setParent(g.getSystem(systemIndex));
        body->position.set(30, 0, 0);
        body->setStructureSpace(room);
        if (owner)
            body->modPopulation(owner, 5);
        body->addRef();
        return body;
    };
    objHabitation* home = world(0, red, 10); // the ship's own system has nothing free
    objHabitation* settled = world(1, blue, 10);  // marked, but settled meanwhile
    objHabitation* nearMark = world(1, nullptr, 2);
    objHabitation* farMark = world(2, nullptr, 20);
    objHabitation* unmarked = world(1, nullptr, 8);
    for (objHabitation* p : {settled, nearMark, farMark})
        red->addColonizing(p);
    objHulled* settler = ship(g.getSystem(0), red, design, 0, 20);
    g.finishSetup(false);
    design->drop();
    settler->getAI()->appendOrder(std::make_unique<colonize_order>());

    runSystem(g.getSystem(0), 1.5);
    const Order* first = settler->getAI()->getOrder(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), unsigned(OrdT_Use_Tool));
    EXPECT_EQ(first->getTargetObject(), nearMark) << "the marked planet of the nearest system";
    EXPECT_TRUE(red->isClaimed(nearMark)) << "its mark became the ship's claim";
    EXPECT_FALSE(red->isColonizing(settled)) << "a settled planet loses its mark";
    EXPECT_TRUE(red->isColonizing(farMark));
    EXPECT_FALSE(red->isClaimed(unmarked)) << "planets elsewhere are taken only when marked";
    for (generic_object* s : std::vector<generic_object*>{settler, home, settled, nearMark, farMark, unmarked}) {
        s->setOwner(nullptr);
        releaseObject(s);
    }
}

} // namespace
