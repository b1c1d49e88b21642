// Planets: structures, damage, repair, population, owner change with the loss of a planet, abandonment, the
// governor and destruction.
#include "app/app_state.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/habitation.h"

using namespace qvtest;

namespace {

// Drives objHabitation through its public calls against fakes and checks what those calls leave
// behind. Most tests take a planet from makePlanet, act on it, and then read the planet's own
// state, the event names gathered in design.calls, or the statistics and messages kept by empires.
// Tests pass time by calling advance with a number of seconds, so countdowns and periodic work can
// be traced in exact figures. The recorded lists grow from step to step, so a test clears them
// right before the act it wants to measure.
class Planet : public ObjectLinksTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: design.knownDefs is assigned below, and a base set-up run
        // later could replace it.
        ObjectLinksTest::SetUp();
        mine.name = L"Mine";
        // The damage and repair tests count with this number: two mines absorb 20 before anything
        // gets past them.
        mine.durability = 10;
        gun.name = L"Gun";
        gun.tags = {L"Weapon"};
        gun.weapon = true;
        FakeEffector cannon;
        cannon.range = 300;
        gun.effectors = {cannon};
        bay.name = L"Bay";
        bay.tags = {L"ShipBay"};
        // These are pointers to members of the fixture, so they stay good for as long as the test
        // object lives.
        design.knownDefs = {&mine, &gun, &bay};
    }

    // An owned planet in the first system with room for `space` structures.
    objHabitation* makePlanet(empire* owner, float space = 4)
    {
        auto* planet = new objHabitation(nullptr, owner);
        planet->name = L"Terra";
        planet->setParent(system(0));
        planet->setStructureSpace(space);
        // Five residents keep the planet clear of the abandonment that starts below one resident.
        // They also count in the owner's Population statistic, so tests start from 5, not from 0.
        planet->modPopulation(owner, 5);
        return planet;
    }
    // Gets from the planet's AI back to the fake behind it, whose order list shows what the planet
    // asked for.
    const FakeAI& aiOf(const objHabitation* planet) { return *FakeOrders::of(planet->getAI()); }

    FakeDef mine, gun, bay;
};

TEST_F(Planet, StructuresAreBuiltUpToTheSpaceAndCounted)
{
    objHabitation* planet = makePlanet(empires.one(), 2);
    planet->addStructure(FakeDesign::as(&mine));
    planet->addStructure(FakeDesign::as(&gun));
    planet->addStructure(FakeDesign::as(&mine)); // no room left: nothing is made
    ASSERT_EQ(planet->getStructureTotal(), 2u);
    EXPECT_EQ(design.liveStructures, 2);
    EXPECT_EQ(planet->getStructure(0).ref.HP, 10.f);
    EXPECT_EQ(planet->getStructure(1).ref.state, SS_Active);
    // Two entries show that the refused mine was turned down before it was built. Building it
    // first and freeing it afterwards would have left a third one here.
    EXPECT_EQ(design.calls, (std::vector<std::string>{"built:Mine", "built:Gun"}));
    EXPECT_EQ(empires.stat(empires.one(), "Structure"), 2.0);
    EXPECT_EQ(planet->getStructureCount(FakeDesign::as(&mine)), 1);
    EXPECT_TRUE(planet->hasStructureWithTag(L"Weapon"));
    EXPECT_FALSE(planet->hasStructure(FakeDesign::as(&bay)));
    // The range comes from the gun's effector. Asked for a tag that neither structure carries, the
    // answer is 0 rather than the overall maximum.
    EXPECT_FLOAT_EQ(planet->getMaxRange(), 300.f);
    EXPECT_FLOAT_EQ(planet->getMaxRange(L"Mining"), 0.f);
    // Capacity is the planet's space divided by the size passed in: 2 / 0.5 = 4. The two
    // structures already standing are not taken off.
    EXPECT_EQ(planet->getStructureCapacity(0.5f), 4);
    EXPECT_EQ(planet->getStructureCapacity(0.f), 0) << "a structure without size never divides by zero";
}

// addBuiltStructure takes over the structure even when it cannot place it. With a space of 0 it
// has to free it, because the caller here keeps no pointer; liveStructures would otherwise stay at
// 1.
TEST_F(Planet, AStructureHandedToAFullPlanetIsFreed)
{
    objHabitation* planet = makePlanet(empires.one(), 0);
    planet->addBuiltStructure(design.makeStructure(FakeDesign::as(&mine), planet));
    EXPECT_EQ(planet->getStructureTotal(), 0u);
    EXPECT_EQ(design.liveStructures, 0);
}

// Adding a structure also gives the planet's AI the order that its kind needs, unless that order
// is already there. The second gun therefore adds no second 4, and three structures end in two
// orders.
TEST_F(Planet, WeaponsAndBaysGiveTheirOrdersOnce)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->addStructure(FakeDesign::as(&gun));
    planet->addStructure(FakeDesign::as(&gun));
    planet->addStructure(FakeDesign::as(&bay));
    EXPECT_EQ(aiOf(planet).orders, (std::vector<int>{4, 20})); // defend, automatic undocking
}

// The state decides which events a removal runs. An active structure is deactivated and then
// destructed, a disabled one skips the deactivation, and a destroyed one runs neither.
TEST_F(Planet, RemovalRunsTheEventsItsStateCallsFor)
{
    objHabitation* planet = makePlanet(empires.one());
    for (int i = 0; i < 3; ++i)
        planet->addStructure(FakeDesign::as(&mine));
    planet->getStructureRef(1)->state = SS_Disabled;
    planet->getStructureRef(2)->state = SS_Destroyed;
    // Drops the three built entries, so that the list compared below holds what the removals did.
    design.calls.clear();
    planet->removeStructure(7); // out of range: ignored
    // Works from the highest index down, so each removal leaves the remaining structures, and the
    // states set above, at their indexes.
    planet->removeStructure(2);
    planet->removeStructure(1);
    planet->removeStructure(0);
    EXPECT_EQ(design.calls, (std::vector<std::string>{"destruct:Mine", "deactivate:Mine", "destruct:Mine"}));
    EXPECT_EQ(empires.stat(empires.one(), "Structure"), 0.0);
    // Taking out the last structure starts a countdown of 0.01 seconds; the owner does not change
    // inside removeStructure.
    EXPECT_FLOAT_EQ(planet->getAbandonTime(), 0.01f);
}

// The removal leaves 0.01 seconds on the countdown, so a tick of 0.05 runs it out and hands the
// planet to the special empire. An abandon time of -1 means that no countdown is running.
TEST_F(Planet, RemovingTheLastStructureAbandonsThePlanetAtItsNextTick)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->addStructure(FakeDesign::as(&mine));
    planet->removeStructure(0);
    advance(planet, 0.05f);
    EXPECT_EQ(planet->getOwner(), empires.special());
    EXPECT_FLOAT_EQ(planet->getAbandonTime(), -1.f) << "any owner change stops the countdown";
}

// Without structures the whole amount lands in the Damage state, whose max is the planet's limit.
// At 40 of 100 the planet stands; 40 + 60 = 100 only equals the limit, and that is enough to queue
// its destruction.
TEST_F(Planet, DamageWithoutStructuresGoesToTheDamageState)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->getOrCreateState(L"Damage").max = 100;
    FakeEvent event = hit(nullptr, 40);
    planet->damage(FakeDesign::as(event));
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 40.f);
    EXPECT_TRUE(planet->isUnderAttack());
    EXPECT_FALSE(planet->getFlag(objQueueDestroy));
    FakeEvent last = hit(nullptr, 60);
    planet->damage(FakeDesign::as(last));
    EXPECT_TRUE(planet->getFlag(objQueueDestroy));
    EXPECT_FALSE(planet->getFlag(objSilentDestroy));
}

// Structures lose hit points first, and what they cannot absorb goes to the Damage state. With two
// mines of 10, a hit of 15 spends one and leaves 5 on the other, 20 spends both exactly, 26 spends
// both and lets 6 through, and 4 leaves both standing with 16 between them.
TEST_F(Planet, StructuresAbsorbDamageAndExplodeWhenSpent)
{
    struct Case {
        float damage;
        size_t structuresLeft;
        float hpLeft;       // of the structure that is left (when one is)
        float damageState;  // what got past the structures
    } cases[] = {{15, 1, 5, 0}, {20, 0, 0, 0}, {26, 0, 0, 6}, {4, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("damage " + std::to_string(c.damage));
        objHabitation* planet = makePlanet(empires.one());
        FakeMesh mesh;
        planet->setGraphics(FakeGraphics::as(&mesh));
        // A limit far above the 6 that can get through keeps the planet from being queued for
        // destruction.
        planet->getOrCreateState(L"Damage").max = 1000;
        planet->addStructure(FakeDesign::as(&mine));
        planet->addStructure(FakeDesign::as(&mine));
        FakeEvent event = hit(nullptr, c.damage);
        planet->damage(FakeDesign::as(event));
        EXPECT_EQ(planet->getStructureTotal(), c.structuresLeft) << c.damage;
        // With two survivors the test does not fix which of them took the damage; the sum below
        // covers that case.
        if (c.structuresLeft == 1) {
            EXPECT_FLOAT_EQ(planet->getStructure(0).ref.HP, c.hpLeft) << c.damage;
        }
        float hp = 0;
        for (size_t i = 0; i < planet->getStructureTotal(); ++i)
            hp += planet->getStructure(i).ref.HP;
        EXPECT_FLOAT_EQ(hp, std::max(20.f - c.damage, 0.f)) << c.damage;
        // Each spent structure shows one explosion on the mesh, so explosions and survivors add up
        // to two.
        EXPECT_EQ(mesh.planetExplosions.size(), 2 - c.structuresLeft) << c.damage;
        EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, c.damageState) << c.damage;
        planet->kill(true);
        // The mesh is a local of this loop pass, so the planet has to let go of it before the pass
        // ends. A pointer kept longer would dangle.
        planet->setGraphics(nullptr);
    }
}

TEST_F(Planet, ReactionsComeFirstAndCanStopOrPassTheDamage)
{
    FakeDef& shield = newDef(L"Shield");
    shield.preDamageReactions = true;
    // The event comes by reference, so the cut holds for everything that follows: 12 - 8 = 4 is
    // left to share out.
    shield.reaction = [](FakeEvent& event, SysRef&, DamageReaction) { event.amount -= 8; };
    FakeDef& deflector = newDef(L"Deflector");
    deflector.damageReactions = true;
    // ESC_SKIP spares this structure alone. The amount stays in the event and goes on to another
    // structure, so no damage is lost.
    deflector.reaction = [](FakeEvent& event, SysRef&, DamageReaction) { event.state = ESC_SKIP; };
    design.knownDefs.push_back(&shield);
    objHabitation* planet = makePlanet(empires.one());
    planet->getOrCreateState(L"Damage").max = 1000;
    planet->addStructure(FakeDesign::as(&shield));
    planet->addStructure(FakeDesign::as(&deflector));
    FakeEvent event = hit(nullptr, 12);
    planet->damage(FakeDesign::as(event));
    // 8 went into the shield's reaction; the deflector passed its share on, so the shield took the other 4.
    EXPECT_FLOAT_EQ(planet->getStructure(0).ref.HP, 6.f);
    EXPECT_FLOAT_EQ(planet->getStructure(1).ref.HP, 10.f);
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 0.f);
}

// The reaction drops the structure to -5 before the damage is taken from it. Subtracting those hit
// points as they stand would turn 3 into 3 - (-5) = 8. A structure below zero must absorb nothing:
// it goes, and the full 3 reaches the Damage state.
TEST_F(Planet, AReactionThatLeavesHitPointsBelowZeroNeverAddsDamage)
{
    FakeDef& brittle = newDef(L"Brittle");
    brittle.damageReactions = true;
    brittle.reaction = [](FakeEvent&, SysRef& ref, DamageReaction) { ref.HP = -5; };
    objHabitation* planet = makePlanet(empires.one());
    planet->getOrCreateState(L"Damage").max = 1000;
    planet->addStructure(FakeDesign::as(&brittle));
    FakeEvent event = hit(nullptr, 3);
    planet->damage(FakeDesign::as(event));
    EXPECT_EQ(planet->getStructureTotal(), 0u);
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 3.f) << "the damage must not grow by the lost hit points";
}

TEST_F(Planet, RepairFillsStructuresThenLowersDamage)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->getOrCreateState(L"Damage").val = 5;
    planet->repair(3); // no structures: all of it lowers "Damage"
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 2.f);
    planet->repair(10);
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 0.f) << "never below zero";
    planet->addStructure(FakeDesign::as(&mine));
    planet->addStructure(FakeDesign::as(&mine));
    planet->getStructureRef(0)->HP = 4;
    planet->getStructureRef(1)->HP = 8;
    planet->getOrCreateState(L"Damage").val = 5;
    // The first mine takes 6 and the second 2, both stopping at their durability of 10. The last 1
    // of the 9 lowers Damage from 5 to 4.
    planet->repair(9);
    EXPECT_FLOAT_EQ(planet->getStructure(0).ref.HP, 10.f);
    EXPECT_FLOAT_EQ(planet->getStructure(1).ref.HP, 10.f);
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 4.f);
    // Applied as it stands, -1 would drain a mine or raise Damage to 5.
    planet->repair(-1);
    EXPECT_FLOAT_EQ(planet->findState(L"Damage")->val, 4.f) << "a negative amount does nothing";
}

TEST_F(Planet, PopulationFollowsResidentsAndALargeLossAbandons)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->setMaxPopulation(20);
    // The helper already put in 5 residents, so 3 more make 8. The Workers state follows: its
    // value is the population and its max the maximum population.
    planet->modPopulation(empires.one(), 3);
    EXPECT_FLOAT_EQ(planet->getPopulation(), 8.f);
    EXPECT_FLOAT_EQ(planet->findState(L"Workers")->val, 8.f);
    EXPECT_FLOAT_EQ(planet->findState(L"Workers")->max, 20.f);
    EXPECT_DOUBLE_EQ(empires.stat(empires.one(), "Population"), 8.0);
    // Taking 30 from 8 stops at 0. The statistic must drop by the 8 that were there; dropping it
    // by 30 would leave the empire at -22.
    planet->modPopulation(empires.one(), -30);
    EXPECT_FLOAT_EQ(planet->getResidents(), 0.f);
    EXPECT_FLOAT_EQ(planet->getPopulation(), 0.f);
    EXPECT_DOUBLE_EQ(empires.stat(empires.one(), "Population"), 0.0) << "the statistic loses what was there";
    // So large a loss also starts a countdown of half a second. The first 0.3 leaves 0.2 and the
    // owner stays; the second runs past zero and the planet changes hands.
    EXPECT_FLOAT_EQ(planet->getAbandonTime(), 0.5f);
    advance(planet, 0.3f);
    EXPECT_EQ(planet->getOwner(), empires.one());
    advance(planet, 0.3f);
    EXPECT_EQ(planet->getOwner(), empires.special());
}

// One owner change has to keep several records in step: the loser gets a message, the Structure
// and Population statistics move to the new owner, and the structure hears of it through its owner
// event.
TEST_F(Planet, LosingAPlanetTellsThePreviousOwnerAndMovesTheCounts)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->addStructure(FakeDesign::as(&mine));
    // The values lie on both sides of the line between started and not started. 0.0005 is treated
    // like 0, so the item at 0.5 is the one that outlives the change to the special empire.
    for (float progress : {0.f, 0.5f, 0.0005f})
        planet->addToQueue(new FakeItem(progress));
    design.calls.clear();
    planet->setOwner(empires.two());
    ASSERT_EQ(empires.messages.size(), 1u);
    EXPECT_EQ(empires.messages[0].to, empires.one());
    EXPECT_EQ(empires.messages[0].category, "war");
    // The link carries the UID of the system, while the text shown for it is the planet's name.
    const std::wstring expected =
        L"#c:red##link:o" + std::to_wstring(system(0)->getUID()) + L"#Terra#EM_PlanetLost#link##c#";
    EXPECT_EQ(empires.messages[0].text, expected);
    EXPECT_EQ(empires.stat(empires.two(), "Structure"), 1.0);
    EXPECT_EQ(empires.stat(empires.one(), "Structure"), 0.0);
    EXPECT_EQ(empires.stat(empires.two(), "Population"), 5.0);
    EXPECT_EQ(design.calls, (std::vector<std::string>{"owner:Mine"}));
    EXPECT_EQ(planet->getBuildQueue().size(), 3u) << "a real new owner keeps the queue";
    EXPECT_EQ(planet->getOwnerLink(), empires.two());

    planet->setOwner(empires.special());
    EXPECT_EQ(planet->getBuildQueue().size(), 1u) << "items that had not started go";
    // The owner event runs for the special empire too: one entry from each of the two changes.
    EXPECT_EQ(design.calls.size(), 2u);
}

// The gameStarted flag gates the message, not the change itself: the planet still goes to its new
// owner.
TEST_F(Planet, OutsideAGameNoMessageIsSent)
{
    appState.gameStarted.store(false);
    objHabitation* planet = makePlanet(empires.one());
    planet->setOwner(empires.two());
    EXPECT_TRUE(empires.messages.empty());
    EXPECT_EQ(planet->getOwner(), empires.two());
}

TEST_F(Planet, StructuresAndTheHookTickTenTimesASecondOnlyForARealOwner)
{
    objHabitation* planet = makePlanet(empires.one());
    planet->addStructure(FakeDesign::as(&mine));
    design.calls.clear();
    for (int i = 0; i < 10; ++i)
        advance(planet, 0.04f);
    // Time adds up until at least 0.1 seconds are there, and then one step runs with the whole
    // sum. Ticks of 0.04 reach 0.12 on every third, so ten of them give three steps, with 0.04
    // left over.
    EXPECT_EQ(std::count(design.calls.begin(), design.calls.end(), "tick:Mine:0.12"), 3);
    objHabitation* free = makePlanet(empires.special());
    free->addStructure(FakeDesign::as(&mine));
    design.calls.clear();
    for (int i = 0; i < 10; ++i)
        advance(free, 0.04f);
    EXPECT_TRUE(design.calls.empty());
}

TEST_F(Planet, ResidentsBelowOneStartTheAbandonment)
{
    // Built by hand, because makePlanet would add five residents and the countdown would not
    // start.
    auto* planet = new objHabitation(nullptr, empires.one());
    planet->setParent(system(0));
    advance(planet, 0.1f); // the step starts an eighth of a second, and the same tick counts 0.1 of it down
    EXPECT_NEAR(planet->getAbandonTime(), 0.025f, 1e-5f);
    EXPECT_EQ(planet->getOwner(), empires.one());
    // Only 0.025 seconds are left, so this tick ends the countdown.
    advance(planet, 0.1f);
    EXPECT_EQ(planet->getOwner(), empires.special());
}

// The governor asks for its list about once a second; no list makes it wait ten seconds, a pass that queued
// nothing three, one that queued something one.
TEST_F(Planet, TheGovernorRunsAboutOnceASecondAndBacksOff)
{
    // Its address serves as a non-null list pointer. The object is no real build_priorities, so
    // nothing may read through that pointer.
    FakeItem listTag;
    struct Case {
        bool hasList, builds;
        float first, then; // seconds to the first run, and between runs
    } cases[] = {{false, false, 1.0f, 10.0f}, {true, false, 1.0f, 3.0f}, {true, true, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.then));
        empires.buildLists.clear();
        if (c.hasList)
            empires.buildLists[L"mining"] = reinterpret_cast<build_priorities*>(&listTag);
        orders.buildListResult = c.builds;
        objHabitation* planet = makePlanet(empires.one());
        planet->setUseGovernor(true);
        planet->setGovernorType(L"mining");
        // Starts from zero, because the loop compares the number of lookups with the length of
        // runAt.
        empires.listLookups.clear();
        std::vector<int> runAt; // ticks of 0.1 s at which the list was looked up
        // 150 ticks make 15 seconds, which covers the slowest case: a first run at about 1 second
        // and the next some 10.1 later.
        for (int tick = 1; tick <= 150; ++tick) {
            advance(planet, 0.1f);
            if (empires.listLookups.size() > runAt.size())
                runAt.push_back(tick);
        }
        ASSERT_GE(runAt.size(), 2u) << c.then;
        EXPECT_NEAR(runAt[0] * 0.1f, c.first, 0.15f) << c.then;
        // The gap comes out one tick longer than the wait, hence the added 0.1. The tolerance
        // allows for runs that land on steps of 0.1.
        EXPECT_NEAR((runAt[1] - runAt[0]) * 0.1f, c.then + 0.1f, 0.15f) << c.then;
        EXPECT_EQ(empires.listLookups[0], L"mining");
        planet->kill(true);
    }
}

TEST_F(Planet, KillingAVisiblePlanetRemovesItsStructuresAndExplodes)
{
    // Makes the planet's owner the player and the all-seeing empire, so that the planet counts as
    // visible and its explosion is shown.
    empires.player = empires.allSeeing = empires.one();
    objHabitation* planet = makePlanet(empires.one());
    FakeMesh mesh;
    planet->setGraphics(FakeGraphics::as(&mesh));
    planet->addStructure(FakeDesign::as(&mine));
    design.calls.clear();
    // Raises the count under the special empire by hand, which gives the kill something to take
    // off: it must be back at 0 afterwards.
    addPlanet(*system(0)->getStats(), empires.special(), +1);
    planet->kill(false);
    EXPECT_EQ(design.calls, (std::vector<std::string>{"deactivate:Mine", "destruct:Mine"}));
    EXPECT_EQ(mesh.particles, (std::vector<std::string>{"planet_explode"}));
    EXPECT_EQ(system(0)->getStats()->get(empires.special()).planetCount, 0);
    EXPECT_FALSE(planet->isValid());
}

// Apart from the missing structure, the set-up is that of the visible kill above, which does show
// planet_explode. The effect value is what holds the particle back.
TEST_F(Planet, AMeshWithAnEffectValueOfOneShowsNoExplosion)
{
    empires.player = empires.allSeeing = empires.one();
    objHabitation* planet = makePlanet(empires.one());
    FakeMesh mesh;
    mesh.effectValue = 1.0f;
    planet->setGraphics(FakeGraphics::as(&mesh));
    planet->kill(false);
    EXPECT_TRUE(mesh.particles.empty());
}

} // namespace
