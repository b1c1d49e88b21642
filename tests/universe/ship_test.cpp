// Ships and stations: construction from a design, damage by facing through the design's side lists, derelicts,
// repair, the subsystem tick rates, and destruction.
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"
#include "tests/universe/object_links_fixture.h"
#include "tests/universe/ticking_system.h"
#include "universe/hulled.h"

using namespace qvtest;

namespace {

// These tests build objHulled ships from fake layouts of named subsystem defs, act on them through
// damage, repair, ticks, owner changes or kill, and then compare hit points, the Damage and
// Control states and the recorded calls. The arithmetic rests on one convention: a fresh subsystem
// has 10 hit points, and the Damage state's maximum starts as their sum. Most damage tests hit a
// ship once and read the result at once, while destruction, rates and published damage need the
// ship to be ticked as well. Construction also records calls, so tests that check a later sequence
// clear design.calls after the ship is made.
class Ship : public ObjectLinksTest {
protected:
    // The gun is the only one of the three defs given effectors, so it alone produces a weapon
    // entry on a ship.
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        armor = &newDef(L"Armor");
        bridge = &newDef(L"Bridge");
        gun = &newDef(L"Gun");
        gun->tags = {L"Weapon"};
        gun->weapon = true;
        gun->effectors.resize(1);
    }

    // Control is set to 1 so that losing a subsystem does not by itself turn the ship over to the
    // special empire. A test about derelicts has to lower it after this call.
    objHulled* makeShip(FakeLayout& layout, empire* owner, solarSystem* at)
    {
        auto* ship = new objHulled(nullptr, owner, FakeDesign::as(&layout));
        ship->setParent(at);
        ship->getOrCreateState(L"Control").val = 1;
        return ship;
    }
    const FakeAI& aiOf(const objHulled* ship) { return *FakeOrders::of(ship->getAI()); }

    FakeDef *armor, *bridge, *gun;
};

TEST_F(Ship, ConstructionBuildsEverySubsystemAndGivesTheFirstOwner)
{
    FakeLayout& layout = layoutOf({armor, gun, bridge});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    // Subsystems are built in layout order, and the default orders are applied once, after the
    // last of them.
    EXPECT_EQ(design.calls, (std::vector<std::string>{"built:Armor", "built:Gun", "built:Bridge", "defaultOrders"}));
    ASSERT_EQ(ship->getSubSystemCount(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(ship->getSubSystem(i)->HP, 10.f);
    // An index equal to the count yields null, so callers can use the result as a bounds check.
    EXPECT_EQ(ship->getSubSystem(3), nullptr);
    // Three subsystems of 10 hit points each give the maximum of 30.
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->max, 30.f);
    ASSERT_EQ(ship->getWeaponCount(), 1u) << "one entry per subsystem with effectors";
    // The weapon entry points back by position in the layout: the gun is second, hence 1.
    EXPECT_EQ(ship->getWeapons()[0].subsystemIndex, 1);
    EXPECT_EQ(empires.stat(empires.one(), "Ship"), 1.0);
    EXPECT_EQ(empires.stat(empires.one(), "str"), 4.0) << "a military design counts its scale squared";
    EXPECT_TRUE(empires.registered[empires.one()].count(ship));
    EXPECT_EQ(aiOf(ship).stance, 1) << "the design's settings reach the handler";
    EXPECT_EQ(aiOf(ship).orders, (std::vector<int>{99}));
    EXPECT_DOUBLE_EQ(ship->getBaseMass(), 5.0);
    EXPECT_EQ(layout.refs, 2);
}

TEST_F(Ship, AHitReachesTheFacingOfItsBearingAndTheShipsYaw)
{
    // The yaw rows check wrapping and the edge between facings: -90 acts as 270, 725 acts as 5,
    // and 314 and 316 lie on either side of the change at 315. The last two rows fix where an
    // unturned ship's facing goes from 1 to 0: for a source at X -10 it happens between Z -7 and
    // -7.2, not on the 45-degree diagonal, which would put both on facing 1.
    struct Case {
        irr::core::vector3df source;
        float yaw;
        int facing;
    } cases[] = {
        {{0, 0, -10}, 0, 0},   {{-10, 0, 0}, 0, 1},   {{0, 0, 10}, 0, 2},    {{10, 0, 0}, 0, 3},
        {{-10, 0, 0}, 90, 0},  {{0, 0, -10}, 90, 3},  {{0, 0, -10}, 180, 2}, {{0, 0, -10}, 270, 1},
        {{0, 0, -10}, 314, 1}, {{0, 0, -10}, 316, 0}, {{0, 0, -10}, -90, 1}, {{0, 0, -10}, 725, 0},
        {{-10, 0, -7}, 0, 1},  {{-10, 0, -7.2f}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source.X) + "," + std::to_string(c.source.Z) + " yaw " + std::to_string(c.yaw));
        EXPECT_EQ(damageFacing({0, 0, 0}, c.yaw, c.source), c.facing);
    }
}

// Facings are numbered round the ship one way and the design's lists by their impact point: each facing must
// reach the lists of its own point.
TEST_F(Ship, EachFacingUsesTheListsOfItsImpactPoint)
{
    FakeLayout& layout = layoutOf({armor, armor, armor, armor});
    // The order matters: position in this array is the facing number, so facing 1 belongs to the
    // point (0, 4) and facing 3 to (0, -4).
    const std::pair<float, float> points[4] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};
    // Each side lists just the subsystem of its own number, so the one that loses hit points tells
    // which list was used.
    for (int side = 0; side < 4; ++side)
        layout.lists[points[side]] = {{side}, {}};
    struct Case {
        irr::core::vector3df source;
        int slot;
    } cases[] = {{{0, 0, -10}, 0}, {{-10, 0, 0}, 1}, {{0, 0, 10}, 2}, {{10, 0, 0}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        // A new ship for each case starts at full hit points, so one case's 3 points of damage
        // cannot show up in the next.
        objHulled* ship = makeShip(layout, empires.one(), system(0));
        objHulled* shooter = makeShip(layout, empires.two(), system(0));
        shooter->position = c.source;
        FakeEvent event = hit(shooter, 3);
        ship->damage(FakeDesign::as(event));
        // Checking all four catches both a wrong list and a hit spread over several: one subsystem
        // must be at 10 - 3 = 7 and the others untouched.
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(ship->getSubSystem(i)->HP, int(i) == c.slot ? 7.f : 10.f) << c.slot;
        ship->kill(true);
        shooter->kill(true);
    }
}

TEST_F(Ship, DamageWalksTheSideListAndDestroysInItsOrder)
{
    FakeLayout& layout = layoutOf({armor, gun, bridge});
    // The list order differs from the layout order on purpose. A hit of 25 takes 10 from the
    // bridge (2), 10 from the armour (0) and the last 5 from the gun (1), which survives with 5.
    layout.lists[{4, 0}] = {{2, 0, 1}, {}};
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    objHulled* shooter = makeShip(layout, empires.two(), system(0));
    shooter->position.set(0, 0, -50); // ahead of the ship: facing 0, the side of (4, 0)
    FakeMesh mesh;
    empires.player = empires.allSeeing = empires.one();
    ship->setGraphics(FakeGraphics::as(&mesh));
    design.calls.clear();
    FakeEvent event = hit(shooter, 25);
    ship->damage(FakeDesign::as(event));
    EXPECT_EQ(ship->getSubSystem(2)->state, SS_Destroyed);
    EXPECT_EQ(ship->getSubSystem(0)->state, SS_Destroyed);
    EXPECT_FLOAT_EQ(ship->getSubSystem(1)->HP, 5.f);
    EXPECT_EQ(design.calls,
              (std::vector<std::string>{"deactivate:Bridge", "destruct:Bridge", "deactivate:Armor", "destruct:Armor"}))
        << "the bridge went first, then the armour";
    EXPECT_EQ(ship->getOwner(), empires.one()) << "the crew still has control";
    EXPECT_EQ(mesh.shipExplosions.size(), 2u);
    // On return from damage the event holds the total dealt, not what is left over. damageSystem
    // differs: it leaves the remainder in the event.
    EXPECT_FLOAT_EQ(event.amount, 25.f) << "the event reports all that was dealt";
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 25.f);
    EXPECT_TRUE(ship->isUnderAttack());
    // The mesh is a local of this test, so it must be detached before it goes out of scope;
    // otherwise the ship would keep a pointer to a dead object.
    ship->setGraphics(nullptr);
}

TEST_F(Ship, ADestroyedSubsystemWithoutControlLeftMakesADerelict)
{
    // The limit for keeping control lies above 0.0005 and no higher than 0.001, so a tiny
    // remainder counts as none while 0.001 itself is still enough.
    struct Case {
        float control;
        bool derelict;
    } cases[] = {{0.0f, true}, {0.0005f, true}, {0.001f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.control));
        FakeLayout& layout = layoutOf({armor, armor});
        objHulled* ship = makeShip(layout, empires.one(), system(0));
        ship->radius = 25;
        ship->getOrCreateState(L"Control").val = c.control;
        // Both records are emptied after construction, which applies default orders of its own;
        // the checks below then see only what the hit caused.
        effects.created.clear();
        design.calls.clear();
        // Ten points destroy exactly one of the two armour pieces. The other keeps total damage at
        // 10 of 20, so the ship changes hands instead of being destroyed.
        FakeEvent event = hit(nullptr, 10);
        ship->damage(FakeDesign::as(event));
        EXPECT_EQ(ship->getOwner(), c.derelict ? empires.special() : empires.one()) << c.control;
        if (c.derelict) {
            ASSERT_EQ(effects.created.size(), 1u);
            EXPECT_FLOAT_EQ(effects.created[0].value.values[0], 0.5f * 0.004166666666666667f);
            EXPECT_FLOAT_EQ(effects.created[0].duration, 1e35f);
            EXPECT_EQ(effects.created[0].value.effect, FakeEffects::spaceDamage());
            EXPECT_EQ(std::count(design.calls.begin(), design.calls.end(), "defaultOrders"), 0)
                << "a derelict gets no default orders";
        }
        ship->kill(true);
    }
}

// The first hit of 12 goes to the shield, which loses 2 and cuts the event to 7. The deflector's
// skip spares only itself, so the armour still takes all 7 and ends at 3.
TEST_F(Ship, PreDamageReactionsRunFirstAndCanStopTheHit)
{
    FakeDef& shield = newDef(L"Shield");
    shield.preDamageReactions = true;
    shield.reaction = [](FakeEvent& event, SysRef& ref, DamageReaction) {
        ref.HP -= 2; // the shield takes two itself...
        event.amount -= 5; // ...and soaks five
    };
    FakeDef& deflector = newDef(L"Deflector");
    deflector.damageReactions = true;
    deflector.reaction = [](FakeEvent& event, SysRef&, DamageReaction) { event.state = ESC_SKIP; };
    FakeLayout& layout = layoutOf({&shield, &deflector, armor});
    // Every side gets the same lists, so the outcome does not depend on which facing a hit without
    // a source reaches. The second list of the pair holds the subsystems that react before damage,
    // the first those that are then damaged in turn.
    for (auto& side : layout.lists)
        side.second = {{1, 2}, {0}};
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    // A high maximum keeps the accumulated damage of both hits far from the point where the ship
    // would be queued for destruction.
    ship->getOrCreateState(L"Damage").max = 1000;
    FakeEvent event = hit(nullptr, 12);
    ship->damage(FakeDesign::as(event));
    EXPECT_FLOAT_EQ(ship->getSubSystem(0)->HP, 8.f);
    EXPECT_FLOAT_EQ(ship->getSubSystem(1)->HP, 10.f) << "the deflector passed its share on";
    EXPECT_FLOAT_EQ(ship->getSubSystem(2)->HP, 3.f);
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 9.f) << "two lost by the shield and seven by the armour";

    // The ship already exists, so this works only because the reaction is looked up in the def
    // when a hit arrives, not copied at construction.
    shield.reaction = [](FakeEvent& e, SysRef&, DamageReaction) { e.state = ESC_DISABLE; };
    FakeEvent stopped = hit(nullptr, 4);
    ship->damage(FakeDesign::as(stopped));
    EXPECT_FLOAT_EQ(ship->getSubSystem(2)->HP, 3.f) << "a disabled event deals nothing further";
    // The Damage state can run ahead of the hit points really lost: the stopped event's 4 points
    // are added to the 9 although no subsystem lost any.
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 13.f) << "the undealt rest still counts";
}

TEST_F(Ship, DamageUpToTheMaximumDestroysTheShipAtItsNextTick)
{
    FakeLayout& layout = layoutOf({armor, armor});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    ship->getOrCreateState(L"Control").val = 1;
    // Twenty points equal the maximum of two 10-point subsystems, so reaching the maximum is
    // enough; it need not be exceeded.
    FakeEvent event = hit(nullptr, 20);
    ship->damage(FakeDesign::as(event));
    // Damage only raises the flag. The ship stays valid until its tick, so code that still holds
    // it during the hit can go on using it.
    EXPECT_TRUE(ship->getFlag(objQueueDestroy));
    EXPECT_FALSE(ship->getFlag(objSilentDestroy));
    // The tick destroys the ship, so the test takes its own reference to be able to call isValid
    // afterwards, and gives it back at the end.
    ship->addRef();
    advance(ship, 0.05f);
    EXPECT_FALSE(ship->isValid());
    releaseObject(ship);
}

TEST_F(Ship, DamagingOneSubsystemGivesTheCallerTheRest)
{
    FakeLayout& layout = layoutOf({armor, armor});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    ship->getOrCreateState(L"Damage").max = 100;
    FakeEvent event = hit(nullptr, 14);
    ship->damageSystem(FakeDesign::as(event), ship->getSubSystem(1));
    EXPECT_EQ(ship->getSubSystem(1)->state, SS_Destroyed);
    // The subsystem could absorb only 10 of the 14, so 4 stay in the event for the caller, and the
    // Damage state grows by 10 rather than 14.
    EXPECT_FLOAT_EQ(event.amount, 4.f);
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 10.f);
    SysRef foreign;
    FakeEvent other = hit(nullptr, 5);
    ship->damageSystem(FakeDesign::as(other), &foreign);
    ship->damageSystem(FakeDesign::as(other), nullptr);
    EXPECT_FLOAT_EQ(other.amount, 5.f) << "a record of another ship does nothing";
}

TEST_F(Ship, RepairSnapsToFullAndRebuildsPastHalf)
{
    FakeLayout& layout = layoutOf({armor});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    SysRef& ref = *ship->getSubSystem(0);
    // The test writes the record directly, which bypasses the damage code, so the Damage state has
    // to be set to match by hand.
    ship->getOrCreateState(L"Damage").val = 10;
    ref.state = SS_Destroyed;
    ref.HP = 0;
    design.calls.clear();
    ship->repairSystem(5.f, &ref);
    EXPECT_EQ(ref.state, SS_Destroyed) << "exactly half stays destroyed";
    // This brings the subsystem to 5.01 of 10, just past half. It is then constructed before it is
    // activated, as the recorded calls show.
    ship->repairSystem(0.01f, &ref);
    EXPECT_EQ(ref.state, SS_Active);
    EXPECT_EQ(design.calls, (std::vector<std::string>{"construct:Armor", "activate:Armor"}));
    ship->repairSystem(4.989f, &ref);
    EXPECT_FLOAT_EQ(ref.HP, 10.f) << "a hair below full snaps to full";
    // Snapping fills the last 0.001 hit points without taking them off the Damage state: 10 - 5 -
    // 0.01 - 4.989 leaves 0.001.
    EXPECT_NEAR(ship->findState(L"Damage")->val, 0.001f, 1e-4f);
}

TEST_F(Ship, RepairWrapsOverEverySubsystemOnce)
{
    FakeLayout& layout = layoutOf({armor, armor, armor});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    for (unsigned i = 0; i < 3; ++i)
        ship->getSubSystem(i)->HP = 4;
    // Three subsystems at 4 of 10 lack 6 each, which makes 18. Repairing 15 must raise the hit
    // points from 12 to 27 and leave 3 of damage.
    ship->getOrCreateState(L"Damage").val = 18;
    ship->repair(15);
    // Only the sum is checked, so the test does not depend on which subsystem the repair starts
    // with.
    float total = 0;
    for (unsigned i = 0; i < 3; ++i)
        total += ship->getSubSystem(i)->HP;
    EXPECT_FLOAT_EQ(total, 27.f);
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 3.f);
    // The recount a second and a half later agrees.
    for (int i = 0; i < 40; ++i)
        advance(ship, 0.05f);
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 3.f);
}

TEST_F(Ship, DamagedSubsystemsAreVisitedOnceInOrder)
{
    FakeLayout& layout = layoutOf({armor, armor, armor, armor});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    ship->getSubSystem(1)->HP = 3;
    ship->getSubSystem(3)->HP = 9.9f;
    // Null starts the walk and each result is passed back in to get the next one. The walk ends
    // with null instead of wrapping round, so a loop over it terminates.
    SysRef* first = ship->getDamagedSystem(nullptr);
    EXPECT_EQ(first, ship->getSubSystem(1));
    SysRef* second = ship->getDamagedSystem(first);
    EXPECT_EQ(second, ship->getSubSystem(3));
    EXPECT_EQ(ship->getDamagedSystem(second), nullptr);
}

TEST_F(Ship, SubsystemsTickAtTheirRates)
{
    const int rates[] = {TR_Always, TR_10, TR_4, TR_2, TR_1};
    std::vector<const FakeDef*> list;
    for (int rate : rates) {
        FakeDef& d = newDef(L"R" + std::to_wstring(rate));
        d.rate = rate;
        list.push_back(&d);
    }
    objHulled* ship = makeShip(layoutOf(list), empires.one(), system(0));
    design.calls.clear();
    // Twenty steps of 0.05 make one second, so the expected counts below are the ticks per second
    // of each rate.
    for (int i = 0; i < 20; ++i)
        advance(ship, 0.05f);
    // The prefix includes the time handed to the tick, so a tick that came with the wrong gathered
    // time is not counted and the test fails.
    auto count = [&](const std::string& prefix) {
        return std::count_if(design.calls.begin(), design.calls.end(),
                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("tick:R0:0.05"), 20);
    EXPECT_EQ(count("tick:R1:0.10"), 10);
    EXPECT_EQ(count("tick:R2:0.25"), 4);
    EXPECT_EQ(count("tick:R3:0.50"), 2);
    EXPECT_EQ(count("tick:R4:1.00"), 1);
}

// A design without a subsystem that ticks always passes over its subsystems on the ticks where none of its rates is
// due: each must still tick on its due tick with the time gathered since its last, exactly as when a subsystem that
// ticks always makes the ship walk its subsystems on every tick.
TEST_F(Ship, SlowRatesAloneTickOnTheSameTicksAsBesideAnAlwaysTickingSubsystem)
{
    struct Case {
        std::vector<int> rates;
        float step;
        int ticks;
    };
    const Case cases[] = {
        {{TR_4, TR_1}, 0.05f, 45},     // many ticks between the due ones
        {{TR_2}, 0.3f, 10},            // due on every other tick, with more time than its period
        {{TR_10, TR_1}, 0.0167f, 130}, // a deep-space frame's step
        {{TR_1}, 0.15f, 20},           // the slowest rate alone
    };
    // Its name does not begin with R, so the filter on "tick:R" drops its calls and both runs can
    // be compared directly.
    FakeDef& always = newDef(L"A");
    always.rate = TR_Always;
    for (const Case& c : cases) {
        std::vector<const FakeDef*> slow;
        for (int rate : c.rates) {
            FakeDef& d = newDef(L"R" + std::to_wstring(rate));
            d.rate = rate;
            slow.push_back(&d);
        }
        // The always-ticking subsystem is added at the end so that the slow ones keep the same
        // order in both layouts.
        std::vector<const FakeDef*> withAlways = slow;
        withAlways.push_back(&always);
        // The slow subsystems' ticks, tick by tick.
        auto run = [&](const std::vector<const FakeDef*>& placed) {
            objHulled* ship = makeShip(layoutOf(placed), empires.one(), system(0));
            advance(ship, 0); // catches up with the system's clock: every rate starts from nothing gathered
            std::vector<std::vector<std::string>> ticks;
            for (int i = 0; i < c.ticks; ++i) {
                // Clearing before each step gives every entry the calls of one tick only, so the
                // comparison covers when a subsystem ticked as well as how often.
                design.calls.clear();
                advance(ship, c.step);
                ticks.emplace_back();
                for (const std::string& call : design.calls)
                    if (call.rfind("tick:R", 0) == 0)
                        ticks.back().push_back(call);
            }
            ship->kill(true);
            return ticks;
        };
        const auto skipping = run(slow);
        EXPECT_EQ(skipping, run(withAlways)) << "step " << c.step;
        // These counts keep the comparison from passing emptily: at least one tick must have had a
        // subsystem due, and at least one must have had none, or nothing would have been skipped.
        const size_t ticked =
            size_t(std::count_if(skipping.begin(), skipping.end(), [](const auto& t) { return !t.empty(); }));
        EXPECT_GT(ticked, 0u) << "step " << c.step;
        EXPECT_LT(ticked, skipping.size()) << "step " << c.step << ": some ticks have nothing due";
    }
}

TEST_F(Ship, ATickThatDisablesTheLastControlMakesADerelict)
{
    FakeDef& crew = newDef(L"Crew");
    // The tick changes the record directly, without a damage event. The ship must therefore notice
    // the lost hit point (10 to 9) and the lost control itself once the tick returns.
    crew.onTick = [](FakeEvent& tickEvent, SysRef& ref) {
        ref.state = SS_Disabled;
        ref.HP -= 1;
        tickEvent.target->getOrCreateState(L"Control").val = 0;
    };
    objHulled* ship = makeShip(layoutOf({&crew}), empires.one(), system(0));
    advance(ship, 0.1f);
    EXPECT_EQ(ship->getOwner(), empires.special());
    EXPECT_FLOAT_EQ(ship->findState(L"Damage")->val, 1.f) << "hit points a tick takes count as damage";
}

// Another processing thread's tick (a weapon weighing its target) reads a ship's damage as the ship's own thread
// published it at its last tick, never the state list that thread is changing; the ship's own thread reads the state.
TEST_F(Ship, AnotherThreadSeesTheDamageTheShipPublishedAtItsLastTick)
{
    objHulled* ship = makeShip(layoutOf({armor, armor}), empires.one(), system(0));
    // The result tells the outcomes apart: -2 means seenDamage reported nothing, and -1 would mean
    // it claimed success without filling in the values. The thread is joined before returning, so
    // nothing here runs at the same time as the ship's tick.
    const auto seenFromTheOtherSystem = [&] {
        std::pair<float, float> seen{-1, -1};
        bool any = false;
        TestThread([&] {
            initThreadData();
            {
                // This marks the new thread as ticking system 1 while the ship belongs to system
                // 0, which selects the published copy. The inner block ends the marking before the
                // thread's data is freed.
                const TickingSystem ticking(*system(1));
                any = ship->seenDamage(seen.first, seen.second);
            }
            freeThreadData();
        }).join();
        return any ? seen : std::pair<float, float>{-2, -2};
    };
    EXPECT_EQ(seenFromTheOtherSystem(), (std::pair<float, float>{-2, -2})) << "nothing published before a tick";
    advance(ship, 0.1f);
    EXPECT_EQ(seenFromTheOtherSystem(), (std::pair<float, float>{0, 20}));
    // Writing the state does not publish it: the other thread goes on seeing 0 of 20 until the
    // next advance, then 12 of 20.
    ship->findState(L"Damage")->val = 12; // in the middle of its next tick
    EXPECT_EQ(seenFromTheOtherSystem(), (std::pair<float, float>{0, 20}));
    float val = 0, max = 0;
    ASSERT_TRUE(ship->seenDamage(val, max)); // this thread ticks no system: the state itself
    EXPECT_EQ(val, 12.f);
    advance(ship, 0.1f);
    EXPECT_EQ(seenFromTheOtherSystem(), (std::pair<float, float>{12, 20}));
}

TEST_F(Ship, AShipAheadOfItsParentWaits)
{
    objHulled* ship = makeShip(layoutOf({armor}), empires.one(), system(0));
    ship->time = system(0)->time + 1;
    design.calls.clear();
    // The tick is called directly so that the parent's clock stays behind; the ship is still ahead
    // of it and no subsystem ticks.
    ship->tick(0.5f);
    EXPECT_TRUE(design.calls.empty());
}

TEST_F(Ship, KillingAShipDeactivatesItsSubsystemsAndDropsItsDesign)
{
    FakeLayout& layout = layoutOf({armor, gun});
    objHulled* ship = makeShip(layout, empires.one(), system(0));
    // Only active subsystems are deactivated on a kill, so the disabled armour must not appear in
    // the calls below.
    ship->getSubSystem(0)->state = SS_Disabled;
    design.calls.clear();
    ship->kill(false);
    EXPECT_EQ(design.calls, (std::vector<std::string>{"deactivate:Gun"}));
    EXPECT_EQ(ship->getWeaponCount(), 0u);
    EXPECT_FALSE(empires.registered[empires.one()].count(ship));
}

TEST_F(Ship, AnOwnerChangeToARealEmpireAppliesTheDefaultOrders)
{
    objHulled* ship = makeShip(layoutOf({armor}), empires.one(), system(0));
    design.calls.clear();
    ship->setOwner(empires.two());
    // The subsystem hears of its new owner before the default orders are applied. A change to the
    // special empire, as for a derelict, leaves those orders out.
    EXPECT_EQ(design.calls, (std::vector<std::string>{"owner:Armor", "defaultOrders"}));
    EXPECT_TRUE(effects.created.empty());
    // The ship count moves from one empire to the other, so a transfer neither loses the ship nor
    // counts it twice.
    EXPECT_EQ(empires.stat(empires.two(), "Ship"), 1.0);
    EXPECT_EQ(empires.stat(empires.one(), "Ship"), 0.0);
}

} // namespace
