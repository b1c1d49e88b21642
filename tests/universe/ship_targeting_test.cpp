// Ship weapons: automatic targeting among the neighbour links every 0.35 s, firing, holding fire, shared targets
// and the target queries.
#include "app/app_state.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/hulled.h"
#include "universe/network_link.h"

using namespace qvtest;

namespace {

class Targeting : public ObjectLinksTest {
protected:
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        appState.galaxyLive.store(true); // presence counts, so that the system knows where enemies are
        empires.makeEnemies(empires.one(), empires.two());
        armor = &newDef(L"Armor");
        gun = &newDef(L"Gun");
        gun->tags = {L"Weapon"};
        gun->weapon = true;
        FakeEffector cannon;
        cannon.range = 100;
        cannon.weight = [](generic_object*) { return 1.f; };
        gun->effectors = {cannon};
    }

    objHulled* makeShip(FakeLayout& layout, empire* owner, const irr::core::vector3df& at,
                        generic_object* parent = nullptr)
    {
        auto* ship = new objHulled(nullptr, owner, FakeDesign::as(&layout));
        ship->position = at;
        ship->setParent(parent ? parent : system(0));
        ship->getOrCreateState(L"Damage").max = 50;
        return ship;
    }
    // The system's processing for `seconds`, in steps of 0.05 s.
    void run(float seconds, generic_object* parent = nullptr)
    {
        generic_object* at = parent ? parent : system(0);
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            now += 0.05;
            setGameTime(now);
            at->tick(0.05f);
        }
    }
    const objHulled::weaponEntry& weapon(const objHulled* ship, unsigned i = 0) { return ship->getWeapons()[i]; }
    // Runs until the weapon has a target (the links find their neighbours over a few ticks), at most 20 s.
    void runUntilTargeted(const objHulled* ship)
    {
        for (int i = 0; i < 400 && !weapon(ship).target; ++i)
            run(0.05f);
    }
    int shotsAt(const generic_object* target)
    {
        return int(std::count_if(design.shots.begin(), design.shots.end(),
                                 [&](const FakeDesign::Shot& s) { return s.target == target; }));
    }

    FakeDef *armor, *gun;
    double now = 0;
};

TEST_F(Targeting, AnEnemyInRangeIsPickedFiredAtAndDroppedWhenItLeaves)
{
    objHulled* hunter = makeShip(layoutOf({gun}), empires.one(), {0, 0, 0});
    objHulled* prey = makeShip(layoutOf({armor}), empires.two(), {50, 0, 0});
    runUntilTargeted(hunter);
    ASSERT_EQ(weapon(hunter).target, prey);
    EXPECT_FALSE(weapon(hunter).manual);
    run(0.1f);
    EXPECT_GT(shotsAt(prey), 0);
    EXPECT_EQ(hunter->getTargetCount(), 1u);
    prey->position.set(2000, 0, 0);
    run(0.05f);
    EXPECT_EQ(weapon(hunter).target, nullptr) << "out of range: released at its next shot";
}

TEST_F(Targeting, NoTargetIsTakenWhereNothingQualifies)
{
    struct Case {
        const char* what;
        std::function<void(FakeLayout& hunterLayout, FakeEffector& cannon)> setUp;
        empire* preyOwner;
    } cases[] = {
        {"no enemy in the system", [](FakeLayout&, FakeEffector&) {}, nullptr},
        {"a weight of zero", [](FakeLayout&, FakeEffector& c) { c.weight = [](generic_object*) { return 0.f; }; },
         nullptr},
        {"no weight functions", [](FakeLayout&, FakeEffector& c) { c.weight = nullptr; }, nullptr},
        {"a failed condition",
         [](FakeLayout&, FakeEffector& c) { c.condition = [](generic_object*) { return false; }; }, nullptr},
        {"a design that may not target ships", [](FakeLayout& l, FakeEffector&) { l.ships = false; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDef& local = newDef(L"LocalGun");
        local = *gun;
        FakeLayout& layout = layoutOf({&local});
        c.setUp(layout, local.effectors[0]);
        empire* preyOwner = std::string(c.what) == "no enemy in the system" ? empires.one() : empires.two();
        objHulled* hunter = makeShip(layout, empires.one(), {0, 0, 0});
        objHulled* prey = makeShip(layoutOf({armor}), preyOwner, {30, 0, 0});
        run(5.0f); // time enough for the links to find each other
        EXPECT_EQ(weapon(hunter).target, nullptr) << c.what;
        hunter->kill(true);
        prey->kill(true);
        run(0.05f);
    }
}

TEST_F(Targeting, HoldingFireDropsAutomaticTargetsAndKeepsManualOnes)
{
    objHulled* hunter = makeShip(layoutOf({gun}), empires.one(), {0, 0, 0});
    objHulled* prey = makeShip(layoutOf({armor}), empires.two(), {50, 0, 0});
    runUntilTargeted(hunter);
    ASSERT_EQ(weapon(hunter).target, prey);
    hunter->getAI()->stance = AIS_HoldFire;
    const int depth = hunter->getSearchDepth();
    run(0.05f);
    EXPECT_EQ(weapon(hunter).target, nullptr);
    hunter->setTarget(prey, true);
    const int before = shotsAt(prey);
    run(0.5f);
    EXPECT_EQ(weapon(hunter).target, prey);
    EXPECT_TRUE(weapon(hunter).manual);
    EXPECT_GT(shotsAt(prey), before);
    EXPECT_EQ(hunter->getSearchDepth(), depth) << "no search while holding fire";
}

TEST_F(Targeting, TheSearchDepthAlternates)
{
    objHulled* hunter = makeShip(layoutOf({gun}), empires.one(), {0, 0, 0});
    EXPECT_EQ(hunter->getSearchDepth(), 1);
    run(0.05f);
    EXPECT_EQ(hunter->getSearchDepth(), 2);
    run(0.05f);
    EXPECT_EQ(hunter->getSearchDepth(), 1);
}

// Links change every tick; the client's objects keep theirs as they are, which this test needs.
class FrozenLinks : public NetworkLink {
public:
    bool isClient() const override { return true; }
};

// Installs a network link for a scope: a failed assertion that leaves the test early must not leave it installed
// for the tests after.
class LinkInstalled {
public:
    explicit LinkInstalled(NetworkLink& link) { networkLink.install(&link); }
    ~LinkInstalled() { networkLink.install(nullptr); }
    LinkInstalled(const LinkInstalled&) = delete;
    LinkInstalled& operator=(const LinkInstalled&) = delete;
};

// Weapons share a target until their potential damage passes 1.5 times its remaining hit points; then the next
// weapon passes it over for another one.
TEST_F(Targeting, WeaponsStopPilingOnATargetTheyAlreadyOutgun)
{
    struct Case {
        float potential;
        bool split;
    } cases[] = {{10, false}, {100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("potential " + std::to_string(c.potential));
        FakeDef& heavy = newDef(L"Heavy");
        heavy = *gun;
        heavy.effectors[0].potential = c.potential;
        objHulled* hunter = makeShip(layoutOf({&heavy, &heavy}), empires.one(), {0, 0, 0});
        objHulled* first = makeShip(layoutOf({armor}), empires.two(), {40, 0, 0});
        objHulled* second = makeShip(layoutOf({armor}), empires.two(), {0, 0, 40});
        run(0.05f); // the system learns who is present; the first search (before it knew) found no enemy
        // The hunter must link to each target once: a passed-over target is not searched through.
        auto linksEachOnce = [&] {
            int a = 0, b = 0;
            for (int i = 0; i < 3; ++i) {
                a += hunter->getNeighbour(i) == first;
                b += hunter->getNeighbour(i) == second;
            }
            return a == 1 && b == 1;
        };
        for (int i = 0; i < 1000 && !linksEachOnce(); ++i)
            for (objHulled* ship : {hunter, first, second})
                ship->renewNeighbourLinks();
        ASSERT_TRUE(linksEachOnce());
        {
            FrozenLinks frozen;
            const LinkInstalled frozenWhileHere(frozen);
            run(0.35f); // to the next search
        }
        const generic_object* a = weapon(hunter, 0).target;
        const generic_object* b = weapon(hunter, 1).target;
        ASSERT_NE(a, nullptr) << c.potential;
        ASSERT_NE(b, nullptr) << c.potential;
        EXPECT_EQ(a != b, c.split) << c.potential;
        for (objHulled* ship : {hunter, first, second})
            ship->kill(true);
        run(0.05f);
    }
}

TEST_F(Targeting, ManualTargetsAndTheTargetQueries)
{
    FakeDef& beam = newDef(L"Beam");
    beam.tags = {L"Mining"};
    FakeEffector tool;
    tool.range = 500;
    tool.condition = [](generic_object* t) { return t->getKind() == kindHulled; };
    beam.effectors = {tool};
    objHulled* ship = makeShip(layoutOf({gun, &beam}), empires.one(), {0, 0, 0});
    objHulled* rock = makeShip(layoutOf({armor}), empires.two(), {5000, 0, 0});
    EXPECT_FLOAT_EQ(ship->getMaxRange(), 100.f);
    EXPECT_FLOAT_EQ(ship->getMaxRange(L"Mining"), 500.f);
    EXPECT_TRUE(ship->canAttack(rock));
    EXPECT_TRUE(ship->canUseTool(rock, L"Mining"));
    EXPECT_FALSE(ship->canUseTool(rock, L"Repair")) << "no subsystem with the tag";
    EXPECT_FLOAT_EQ(ship->getToolWeight(rock, L"Weapon", false), 1.f);
    EXPECT_FLOAT_EQ(ship->getAttackWeight(rock), 2.f);
    ship->setTarget(rock, true); // out of range: taken as it is, by the weapon only
    EXPECT_EQ(weapon(ship, 0).target, rock);
    EXPECT_EQ(weapon(ship, 1).target, nullptr);
    ship->setToolTarget(rock, false, L"Mining");
    EXPECT_EQ(weapon(ship, 1).target, rock);
    EXPECT_EQ(ship->getTargetCount(), 2u);
    ship->clearToolTarget(rock, L"Mining");
    EXPECT_EQ(ship->getTargetCount(), 1u);
    ship->clearTarget(rock);
    EXPECT_EQ(ship->getTargetCount(), 0u);
    ship->getSubSystem(0)->state = SS_Disabled;
    EXPECT_FALSE(ship->canAttack(rock)) << "an inactive weapon cannot attack";
    ship->setTarget(rock, true);
    EXPECT_EQ(weapon(ship, 0).target, nullptr) << "an inactive entry takes no target";
}

TEST_F(Targeting, AWarshipFiringOutsideEverySystemGivesItselfAway)
{
    objHulled* hunter = makeShip(layoutOf({gun}), empires.one(), {100000, 0, 0}, galaxy);
    objHulled* prey = makeShip(layoutOf({armor}), empires.two(), {100050, 0, 0}, galaxy);
    hunter->setTarget(prey, true);
    EXPECT_FALSE(hunter->getFlag(objGlobalVisibility));
    galaxy->time += 0.05;
    hunter->tick(0.05f);
    EXPECT_TRUE(hunter->getFlag(objGlobalVisibility));
    EXPECT_EQ(shotsAt(prey), 1);
}

// A link can outlive its object: one that died without handing its links back (as on a network client) keeps
// none of its own, and the search passes it by instead of following it.
TEST_F(Targeting, ALinkToAnObjectThatDiedIsPassedBy)
{
    objHulled* hunter = makeShip(layoutOf({gun}), empires.one(), {0, 0, 0});
    objHulled* prey = makeShip(layoutOf({armor}), empires.two(), {50, 0, 0});
    objHulled* faraway = makeShip(layoutOf({armor}), empires.two(), {3000, 0, 0}); // an enemy present, out of reach
    const auto linked = [&] {
        return hunter->getNeighbour(0) == prey || hunter->getNeighbour(1) == prey || hunter->getNeighbour(2) == prey;
    };
    run(0.05f); // the system learns who is present (its ticks renew links, so the link is made after it)
    for (int i = 0; i < 1000 && !linked(); ++i)
        for (objHulled* ship : {hunter, prey, faraway})
            ship->renewNeighbourLinks();
    ASSERT_TRUE(linked());
    {
        FrozenLinks frozen;
        const LinkInstalled frozenWhileHere(frozen);
        prey->kill(true);
        ASSERT_TRUE(linked()) << "the hunter still links to the dead ship";
        run(0.8f); // two searches, one of each depth
    }
    EXPECT_EQ(weapon(hunter).target, nullptr);
    hunter->kill(true);
    faraway->kill(true);
}

} // namespace
