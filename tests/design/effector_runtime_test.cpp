// Effectors at run time: the triggers' countdowns, target conditions and weights, firing by physical type, the
// instance's caused effects and save record, and the script Effector type.
#include <angelscript.h>

#include <memory>
#include <vector>

#include "design/effector.h"
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_def.h"
#include "empire/empire.h"
#include "foundation/formula.h"
#include "foundation/named_values.h"
#include "foundation/save_file.h"
#include "script/script_state.h"
#include "tests/design/subsystems_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/universe/save_part_files.h"
#include "universe/effect_event.h"
#include "universe/object_flags.h"
#include "universe/sys_ref.h"

using namespace qvtest;

namespace {

// Every hit the probe effect takes: who was hit and how hard.
struct Hit {
    generic_object* target;
    float amount;
    // Compares the target by identity and the amount exactly, which lets a test check a whole list
    // of hits, its order included, with one EXPECT_EQ.
    bool operator==(const Hit&) const = default;
};
// Shared by every test of the suite, since a native effect function is a plain pointer and has no
// fixture to write to. SetUp empties it, and a test that fires more than once clears it in
// between.
std::vector<Hit> hits;
// Takes the amount from values[0] because "Amount" is the only value name the Hit effect declares.
void onHit(EffectEvent& e, const effect_data& d) { hits.push_back({e.target, d.values[0]}); }

// The two reference behaviours of the script type "Object". With asCALL_CDECL_OBJLAST the object
// comes as the last argument, here the only one, so plain functions can stand in for methods.
void holdObject(generic_object* object) { object->addRef(); }
void dropObject(generic_object* object) { releaseObject(object); }

// An object of a chosen kind (planet, ship) for the conditions.
class KindObject : public CountingObject {
public:
    // The kind is fixed at construction and given back by the override, so a condition that asks
    // for a planet or a ship can be tested without building a real one.
    explicit KindObject(int objectKind) : kind(objectKind) {}
    int getKind() const override { return kind; }

private:
    int kind;
};

// Gives each test a native Hit effect that records what it strikes, and a shooter and a target in
// one system. A test loads effector definitions as text, evaluates one with make() and then
// triggers or fires it; the outcome is read from hits, from the EffectorState or from the log.
class EffectorRuntime : public SubSystemsTest {
protected:
    void SetUp() override
    {
        SubSystemsTest::SetUp();
        hits.clear();
        // Registered before a test loads its effectors, whose "Causes: Hit" lines look the effect
        // up by name.
        effect_generic* hit = registerEffect(L"Hit");
        hit->valueNames = {L"Amount"};
        // Both flags go with the plain function pointer set next: present says the effect has an
        // OnActive call at all, isNative that it is a C++ function and not a script one.
        hit->calls[effect_generic::OnActive_].present = hit->calls[effect_generic::OnActive_].isNative = true;
        hit->calls[effect_generic::OnActive_].target.plain = onHit;
        g = &makeGalaxy({{0, 0, 0}});
        system = g->getSystem(0);
        shooter = addObject(system, {0, 0, 0});
        // The distance of 30 matters to the firing test: a slug at 15 units a second needs 2
        // seconds for it, and a blast of range 30 reaches this far.
        target = addObject(system, {30, 0, 0});
    }

    // The named effector evaluated with these value formulas.
    effector make(const wchar_t* name, const std::vector<std::wstring>& valueTexts)
    {
        const effector_def* definition = findEffectorByName(name);
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this function
        // must return an effector.
        EXPECT_NE(definition, nullptr) << "no effector";
        // One formula for each value the definition declares, matched by position: {L"4", L"1.5"}
        // gives Power 4 and Delay 1.5 when the definition lists Power and then Delay.
        std::vector<std::unique_ptr<Formula>> formulas;
        for (const std::wstring& text : valueTexts)
            formulas.push_back(std::make_unique<Formula>(makeFormula(text)));
        // Left empty, so the value texts passed in must be plain numbers or formulas that need no
        // outside name.
        NameSpaces spaces;
        return makeEffector(definition, formulas, spaces);
    }

    // Script weights name objects: a stand-in type, as the universe's script interface is not part of these tests.
    void addRegistrars() override
    {
        SubSystemsTest::addRegistrars();
        // Registered in the type name phase so that the type exists by the time script function
        // signatures with Object@ are declared or compiled.
        addScriptRegistrar(ScriptPhase::typeNames, [] {
            using namespace AngelScript;
            // A reference type has size 0 here because scripts only hold handles to it; in return
            // AngelScript requires the add-reference and release behaviours that follow.
            scriptState.serverEngine->RegisterObjectType("Object", 0, asOBJ_REF);
            scriptState.serverEngine->RegisterObjectBehaviour("Object", asBEHAVE_ADDREF, "void f()", asFUNCTION(holdObject),
                                                  asCALL_CDECL_OBJLAST);
            scriptState.serverEngine->RegisterObjectBehaviour("Object", asBEHAVE_RELEASE, "void f()", asFUNCTION(dropObject),
                                                  asCALL_CDECL_OBJLAST);
        });
    }

    objGalaxy* g = nullptr;
    generic_object* system = nullptr;
    CountingObject* shooter = nullptr;
    CountingObject* target = nullptr;
};

// One call of a trigger: the time the reload tick takes off first (0: no tick), then what the call left.
struct TriggerStep {
    // The tick runs before the trigger call, so val1 and val2 below describe the state after both.
    // {1, false, 1, 2} after a countdown of 2 means: 2 - 1 = 1 left, no shot, total still 2.
    float reload;
    bool fires;
    float val1, val2;
};
struct TriggerCase {
    const char* onFire;
    float ammo; // the "Ammo" state on the shooter
    std::vector<TriggerStep> steps;
};

// Runs each trigger through a row of calls on one EffectorState, checking after every call whether
// it fired and what val1 (time left) and val2 (the total, or the pulses left for the MultiPulse
// triggers) hold.
TEST_F(EffectorRuntime, TriggersFireFromTheirCountdowns)
{
    // MultiPulse(0.2, 3, 3) starts with its full wait of 3, then fires three times 0.2 apart, val2
    // going 3, 2, 1, and the third shot sets 3 and 3 again. MultiPulseCost fires on its first call
    // instead. An unpaid shot leaves the state as it is: TimedShot with 3 ammo and a cost of 5
    // keeps counting below zero, to -1, and with a cost of 2 the second shot fails on the 1 ammo
    // left.
    const TriggerCase cases[] = {
        {"Fire", 0, {{0, true, 0, 0}, {0, true, 0, 0}}},
        {"Timed(2)", 0, {{0, true, 2, 2}, {1, false, 1, 2}, {1, true, 2, 2}}},
        {"TimedShot(3, \"Ammo\", 5)", 3, {{0, false, 0, 0}, {1, false, -1, 0}}},
        {"TimedShot(3, \"Ammo\", 2)", 3, {{0, true, 3, 3}, {3, false, 0, 3}}},
        {"Charged(2)", 0, {{0, false, 0, 0}}},
        {"MultiPulse(0.2, 3, 3)",
         0,
         {{0, false, 3, 3}, {3, true, 0.2f, 2}, {0.2f, true, 0.2f, 1}, {0.2f, true, 3, 3}, {0.1f, false, 2.9f, 3}}},
        {"MultiPulseCost(0.5, 4, 2, \"Ammo\", 0)", 0, {{0, true, 0.5f, 1}, {0.5f, true, 4, 0}, {1, false, 3, 0}}},
        {"MultiPulseCost(0.5, 4, 2, \"Ammo\", 1)", 1, {{0, true, 0.5f, 1}, {0.5f, false, 0, 1}}},
    };
    for (const TriggerCase& c : cases) {
        // Every case defines an effector of the same name, "E", so the one before must go first.
        clearEffectors();
        loadEffectors(std::string("Effector: E\nPhysicalType: Instant\nCauses: Hit with Amount[7]\nOnFire: ") +
                      c.onFire + "\nTick: Reload\n");
        // Leaves out the first letter so that both "Error" and "error" are found.
        ASSERT_EQ(log.text().find("rror"), std::string::npos) << c.onFire << log.text();
        const effector e = make(L"E", {});
        shooter->getOrCreateState(L"Ammo").val = c.ammo;
        // Lives across all steps of a case; a fresh state for each step would lose the countdown
        // under test.
        EffectorState state;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const TriggerStep& step = c.steps[i];
            hits.clear();
            // Only the "Tick: Reload" function takes time off the countdown. The trigger event
            // that follows has a time of 0, so the two effects can be told apart.
            if (step.reload > 0) {
                EffectEvent tick(shooter, step.reload, shooter);
                tickEffector(tick, e, state);
            }
            EffectEvent event(shooter, 0, target);
            triggerEffector(event, e, state);
            EXPECT_EQ(hits.size(), step.fires ? 1u : 0u) << c.onFire << " call " << i;
            // A tolerance is needed because steps such as 3 - 0.1 and 0.2 - 0.2 are done in float.
            EXPECT_NEAR(state.val1, step.val1, 1e-5) << c.onFire << " call " << i;
            EXPECT_NEAR(state.val2, step.val2, 1e-5) << c.onFire << " call " << i;
        }
    }
}

// Two more sides of the timed triggers: a shot takes its cost from the shooter's state, 5 - 2 = 3,
// and a spread of 0.25 on a delay of 2 draws the delay from 2 - 0.5 up to, but not including, 2 +
// 0.5.
TEST_F(EffectorRuntime, ShotsPayTheirCostAndSpreadStaysInItsBand)
{
    loadEffectors("Effector: Shot\nCauses: Hit with Amount[1]\nOnFire: TimedShot(3, \"Ammo\", 2)\n"
                  "Effector: Spread\nCauses: Hit with Amount[1]\nOnFire: Timed(2, 0.25)\n");
    const effector shot = make(L"Shot", {});
    State& ammo = shooter->getOrCreateState(L"Ammo");
    ammo.val = 5;
    EffectorState state;
    EffectEvent event(shooter, 0, target);
    triggerEffector(event, shot, state);
    EXPECT_FLOAT_EQ(ammo.val, 3) << "the cost is taken";

    const effector spread = make(L"Spread", {});
    // The delay is random, so one draw would prove little; each of the 200 must stay in the band.
    for (int i = 0; i < 200; ++i) {
        // A new state has no countdown left, so the trigger fires and draws a delay every time.
        EffectorState fresh;
        triggerEffector(event, spread, fresh);
        ASSERT_GE(fresh.val1, 1.5f);
        ASSERT_LT(fresh.val1, 2.5f);
        // The total must be the delay that was drawn and not the nominal 2, or a progress display
        // built from the two would not start full.
        ASSERT_EQ(fresh.val1, fresh.val2);
    }
}

// Progress is reported as a current and a total value. TimedProgress gives val1 and val2.
// MultiPulseProgress(0.2, 3) picks its total by the pulses left in val2: none left means the long
// wait of 3, two left means the 0.2 between pulses. StateProgress reads the shooter's state, 4 of
// 10.
TEST_F(EffectorRuntime, ProgressReportsTheCountdown)
{
    loadEffectors("Effector: T\nProgress: TimedProgress\nEffector: M\nProgress: MultiPulseProgress(0.2, 3)\n"
                  "Effector: S\nProgress: StateProgress(\"Ammo\")\nEffector: None\n");
    State& ammo = shooter->getOrCreateState(L"Ammo");
    ammo.val = 4;
    ammo.max = 10;
    EffectEvent event(shooter, 0, target);
    struct Case {
        const wchar_t* name;
        EffectorState state;
        float current, total;
    } cases[] = {{L"T", {1.5f, 2}, 1.5f, 2}, {L"M", {1, 0}, 1, 3}, {L"M", {0.1f, 2}, 0.1f, 0.2f},
                 {L"S", {}, 4, 10}, {L"None", {5, 5}, 0, 0}};
    for (Case& c : cases) {
        // Starting at -1 shows that both outputs are written even by the effector without a
        // progress function, which must give 0 and 0 whatever its state holds.
        float current = -1, total = -1;
        effectorProgress(event, make(c.name, {}), c.state, current, total);
        EXPECT_FLOAT_EQ(current, c.current) << c.name;
        EXPECT_FLOAT_EQ(total, c.total) << c.name;
    }
}

// Conditions between owned and unowned ships and planets, at war, allied and neutral.
TEST_F(EffectorRuntime, ConditionsFollowOwnersAndKinds)
{
    GameEmpires empires;
    empire* us = empires.add(1, L"Us");
    empire* foe = empires.add(2, L"Foe");
    empire* friendEmpire = empires.add(3, L"Friend");
    empire* other = empires.add(4, L"Other");
    // The fourth empire gets no relation, which makes it the neutral one: CanAttack refuses it,
    // while unowned, hostile and even the shooter's own objects pass.
    us->setEnemy(foe, true);
    us->setAllied(friendEmpire, true);
    shooter->setOwner(us);
    auto* planet = new KindObject(kindPlanet);
    planet->setParent(system);
    auto* ship = new KindObject(kindHulled);
    ship->setParent(system);
    loadEffectors("Effector: CanAttack\nCanAttack: CanAttack\nEffector: Enemy\nCanAttack: Enemy\n"
                  "Effector: Friendly\nCanAttack: Friendly\nEffector: NotFriendly\nCanAttack: NotFriendly\n"
                  "Effector: Unowned\nCanAttack: Unowned\nEffector: EmptyPlanet\nCanAttack: EmptyPlanet\n"
                  "Effector: DisabledShip\nCanAttack: DisabledShip\nEffector: isShip\nCanAttack: isShip\n"
                  "Effector: Both\nCanAttack: isPlanet, Enemy\n");
    ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    struct Case {
        const wchar_t* effectorName;
        generic_object* at;
        empire* owner;
        bool passes;
    } cases[] = {
        {L"CanAttack", target, nullptr, true},       {L"CanAttack", target, foe, true},
        {L"CanAttack", target, other, false},        {L"CanAttack", target, us, true},
        {L"Enemy", target, foe, true},               {L"Enemy", target, nullptr, false},
        {L"Enemy", target, friendEmpire, false},     {L"Friendly", target, friendEmpire, true},
        {L"Friendly", target, us, true},             {L"Friendly", target, other, false},
        {L"NotFriendly", target, other, true},       {L"NotFriendly", target, us, false},
        {L"Unowned", target, nullptr, true},         {L"Unowned", target, foe, false},
        {L"EmptyPlanet", planet, nullptr, true},     {L"EmptyPlanet", planet, foe, false},
        {L"EmptyPlanet", ship, nullptr, false},      {L"DisabledShip", ship, nullptr, true},
        {L"isShip", ship, foe, true},                {L"isShip", planet, foe, false},
        {L"Both", planet, foe, true},                {L"Both", planet, other, false},
    };
    for (const Case& c : cases) {
        // The same few objects serve all cases, so the owner is set anew each time, null included.
        c.at->setOwner(c.owner);
        const effector e = make(c.effectorName, {});
        EXPECT_EQ(checkTargetConditions(*e.def, shooter, c.at, e), c.passes)
            << c.effectorName << " against " << (c.owner ? "an owned" : "an unowned") << " object";
    }
    // The empires are local to this test while the shooter and target live on in the galaxy, so no
    // object may keep an owner past this point.
    for (generic_object* object : std::vector<generic_object*>{shooter, target, planet, ship})
        object->setOwner(nullptr);
    ship->kill(true);
    planet->kill(true);
}

// A target's weight is the product of the AutoAttack functions, taken in order and ended by the
// first zero. The script counts its calls, which tells a product that stopped early from one that
// merely came out as zero.
TEST_F(EffectorRuntime, WeightsMultiplyAndStopAtZero)
{
    setUpScripts("float calls = 0;\n"
                 "float half(const Object@ a, const Object@ b, const Effector@ e) { calls += 1; return 0.5f; }\n"
                 "float none(const Object@ a, const Object@ b, const Effector@ e) { calls += 1; return 0; }\n");
    loadEffectors("Effector: Bare\nEffector: Blocked\nCanAttack: isPlanet\nAutoAttack: Any\n"
                  "Effector: Halves\nAutoAttack: effects::half, Any, effects::half\n"
                  "Effector: Zero\nAutoAttack: effects::none, effects::half\n");
    ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    // Points straight at the script's only global variable; a script float has the layout of a C++
    // one, so it can be both reset and read through this reference.
    float& calls = *static_cast<float*>(scriptState.serverEngine->GetModule("effects")->GetAddressOfGlobalVar(0));
    // Halves: 0.5 * 1 * 0.5 = 0.25 with two script calls, as Any is not a script function. Zero:
    // none gives 0 and half is never called, so one call. Blocked fails its isPlanet condition and
    // weighs 0 despite Any. Bare has no weights, and the flag decides between 1 and 0.
    struct Case {
        const wchar_t* name;
        bool noWeightsMeansZero;
        float weight, scriptCalls;
    } cases[] = {{L"Bare", false, 1, 0}, {L"Bare", true, 0, 0},    {L"Blocked", false, 0, 0},
                 {L"Halves", false, 0.25f, 2}, {L"Zero", false, 0, 1}};
    for (const Case& c : cases) {
        calls = 0;
        const effector e = make(c.name, {});
        EXPECT_FLOAT_EQ(evaluateTargetWeight(shooter, *e.def, target, e, c.noWeightsMeansZero), c.weight) << c.name;
        EXPECT_FLOAT_EQ(calls, c.scriptCalls) << c.name << ": a zero ends the product";
    }
    const effector bare = make(L"Bare", {});
    // Bare would weigh 1 here with a real target, so the 0 comes from the missing target alone.
    EXPECT_FLOAT_EQ(evaluateTargetWeight(shooter, *bare.def, nullptr, bare, false), 0) << "no target";
}

// Formulas in the definition see the effector's own values. With Power 4 and Delay 1.5 the amount
// is 4 + 1 = 5, the duration 1.5 * 2 = 3 and the range 4 * 10 = 40.
TEST_F(EffectorRuntime, CausedEffectsSeeTheEffectorsValues)
{
    loadEffectors("Effector: Cannon\nValue: Power\nValue: Delay\nRange: Power * 10\nProjectileSpeed: 300\n"
                  "Causes: Hit lasting Delay * 2 with Amount[Power + 1]\n");
    const effector gun = make(L"Cannon", {L"4", L"1.5"});
    ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    ASSERT_EQ(gun.effects.size(), 1u);
    EXPECT_EQ(gun.effects[0].data.effect, findEffectByName(L"Hit"));
    EXPECT_FLOAT_EQ(gun.effects[0].data.values[0], 5);
    EXPECT_FLOAT_EQ(gun.effects[0].duration, 3);
    EXPECT_FLOAT_EQ(gun.range, 40);
    EXPECT_FLOAT_EQ(gun.projSpeed, 300);
}

// Instant hits stop at a refusal, bullets arrive after their flight, missiles hit whatever is refused, and an area
// reaches everything near enough in the system but its source.
TEST_F(EffectorRuntime, FiringFollowsThePhysicalType)
{
    // An effect without any calls; lasting -1 it is the one refused in the Dud and Rocket rows, so
    // only what follows it can show up in hits.
    registerEffect(L"Nothing");
    loadEffectors("Effector: Slug\nPhysicalType: Bullet\nProjectileSpeed: 15\nCauses: Hit with Amount[1]\n"
                  "Effector: Blast\nPhysicalType: AreaOfEffect\nRange: 30\nCauses: Hit with Amount[2]\n"
                  "Effector: Dud\nPhysicalType: Instant\nCauses: Nothing lasting -1\nCauses: Hit with Amount[3]\n"
                  "Effector: Rocket\nPhysicalType: Missile\nCauses: Nothing lasting -1\nCauses: Hit with Amount[4]\n");
    ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();

    EffectEvent event(shooter, 0, target);
    // The effector is a temporary, gone before the slug lands, so the hit in flight cannot depend
    // on it staying alive. It is the target's own ticks that bring the hit in: 1.9 seconds is too
    // early, 2.1 is past the 2 needed.
    make(L"Slug", {}).fire(event);
    EXPECT_TRUE(hits.empty()) << "the slug is still flying";
    target->tick(1.9f);
    EXPECT_TRUE(hits.empty()) << "30 units at 15 a second take 2 seconds";
    target->tick(0.2f);
    EXPECT_EQ(hits, (std::vector<Hit>{{target, 1}}));

    hits.clear();
    make(L"Dud", {}).fire(event);
    EXPECT_TRUE(hits.empty()) << "the refused first effect ends the row";
    make(L"Rocket", {}).fire(event);
    EXPECT_EQ(hits, (std::vector<Hit>{{target, 4}})) << "a missile causes every effect";

    hits.clear();
    CountingObject* far = addObject(system, {60, 0, 0});
    CountingObject* edge = addObject(system, {-25, 0, 0});
    // An area needs no target: distances count from the shooter at the origin, so 30 and 25 are
    // within reach and 60 is not.
    EffectEvent blastEvent(shooter, 0, nullptr);
    make(L"Blast", {}).fire(blastEvent);
    std::vector<generic_object*> hitObjects;
    for (const Hit& h : hits)
        hitObjects.push_back(h.target);
    EXPECT_EQ(hitObjects, (std::vector<generic_object*>{target, edge}))
        << "reach is both radii and the range; never the source";

    hits.clear();
    // Keeps the object's memory valid after kill, so the event can name a dead target; the
    // matching release comes at the end of the test.
    far->addRef();
    far->kill(true);
    EffectEvent atDead(shooter, 0, far);
    make(L"Rocket", {}).fire(atDead);
    EXPECT_TRUE(hits.empty()) << "a dead target takes nothing";
    // The event lets go of the object before the test gives up its own reference, and so never
    // names a freed one.
    atDead.setObjects(nullptr, nullptr);
    releaseObject(far);
    edge->kill(true);
}

struct RecordCase {
    int32_t version;
    const char* what;
};

// Writes the record by hand in the layout of three file versions and loads each. Potential damage
// is in the file from version 36 on, and six values per effect from 38 on where there were four
// before.
TEST_F(EffectorRuntime, SavedRecordsLoadToTheSameInstance)
{
    loadEffectors("Effector: Cannon\nValue: Power\nValue: Delay\nPotentialDamage: Power * 2\n"
                  "Causes: Hit lasting 2 with Amount[Power]\n");
    effector saved = make(L"Cannon", {L"6", L"0.5"});
    // The definition gives no range, so a loaded 77 can only have come from the file.
    saved.range = 77;
    TempHome home;
    const RecordCase cases[] = {{saveFileCurrentVersion, "current"}, {37, "four values per effect"},
                                {35, "no potential damage"}};
    for (const RecordCase& c : cases) {
        const std::string file = (home.path() / "e.qvs").string();
        writeSavePart(file, c.version, [&](SaveFileWriter& out) {
            out.write(saved.range);
            out.write(saved.projSpeed);
            if (c.version >= 36)
                out.write(saved.potentialDamage);
            out.write(uint16_t(2));
            out.write(saved.values[0]);
            out.write(saved.values[1]);
            // The reader must still step over the extra effect's floats: the check for no bytes
            // left fails if it merely ignores the surplus, while the loaded instance keeps the one
            // effect its definition has.
            out.write(uint16_t(2)); // one more than the definition: read and dropped
            for (int i = 0; i < 2; ++i) {
                out.write(saved.effects[0].duration);
                for (int v = 0; v < (c.version >= 38 ? 6 : 4); ++v)
                    out.write(saved.effects[0].data.values[size_t(v)]);
            }
        });
        SaveFileReader in(file);
        in.readDescription();
        effector loaded;
        loaded.load(in, saved.def);
        EXPECT_EQ(in.bytesLeft(), 0u) << c.what;
        EXPECT_FLOAT_EQ(loaded.range, 77) << c.what;
        // Power * 2 = 12 where the file holds it; the older record loads as 0 and is not worked
        // out again from the definition.
        EXPECT_FLOAT_EQ(loaded.potentialDamage, c.version >= 36 ? 12.f : 0.f) << c.what;
        EXPECT_EQ(loaded.values, saved.values) << c.what;
        ASSERT_EQ(loaded.effects.size(), 1u) << c.what;
        EXPECT_EQ(loaded.effects[0].data.effect, saved.effects[0].data.effect) << c.what;
        // Must hold for the four-value record as well, so the two values it lacks have to load
        // equal to the ones Hit leaves unused.
        EXPECT_EQ(loaded.effects[0].data.values, saved.effects[0].data.values) << c.what;
        EXPECT_FLOAT_EQ(loaded.effects[0].duration, 2) << c.what;
    }
}

// More entries than the definition has are dropped, but fewer are refused: a list shorter than the
// definition's gives code 5, and a file that ends inside the record gives code 4.
TEST_F(EffectorRuntime, ShortListsAndShortFilesAreRefused)
{
    loadEffectors("Effector: Cannon\nValue: Power\nCauses: Hit with Amount[1]\n");
    const effector gun = make(L"Cannon", {L"1"});
    TempHome home;
    struct Case {
        uint16_t values, effects;
        bool truncated;
        int code;
    } cases[] = {{0, 1, false, 5}, {1, 0, false, 5}, {1, 1, true, 4}};
    for (const Case& c : cases) {
        const std::string file = (home.path() / "bad.qvs").string();
        writeSavePart(file, saveFileCurrentVersion, [&](SaveFileWriter& out) {
            // Range, projectile speed and potential damage, the fixed start of a record in the
            // current version.
            for (float f : {1.f, 2.f, 3.f})
                out.write(f);
            out.write(c.values);
            for (uint16_t i = 0; i < c.values; ++i)
                out.write(1.f);
            out.write(c.effects);
            // Seven floats for each effect: its duration and six values. The truncated case
            // announces one effect and then writes none of them.
            if (!c.truncated)
                for (int i = 0; i < 7 * c.effects; ++i)
                    out.write(0.f);
        });
        SaveFileReader in(file);
        in.readDescription();
        effector loaded;
        try {
            loaded.load(in, gun.def);
            // Reached only when load returns normally; without it a record that is wrongly
            // accepted would pass the test.
            ADD_FAILURE() << "loaded a bad record";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, c.code);
        }
    }
}

// Script triggers get the event, the effector and its state as handles. They can read values by
// index and the range, change the state and fire the effector themselves; a bad index or a null
// event ends up as a message in the log.
TEST_F(EffectorRuntime, ScriptsReadAndTriggerEffectors)
{
    setUpScripts("float seen = 0;\n"
                 "void shoot(Event@ evt, const Effector@ e, EffectorState@ s) { seen = e[0] + e.range; s.val1 = 9; }\n"
                 "void bad(Event@ evt, const Effector@ e, EffectorState@ s) { seen = e[1]; }\n"
                 "void now(Event@ evt, const Effector@ e, EffectorState@ s) { e.trigger(evt); }\n"
                 "void nothing(Event@ evt, const Effector@ e, EffectorState@ s) { e.trigger(null); }\n");
    loadEffectors("Effector: S\nValue: Power\nRange: 5\nOnFire: effects::shoot\n"
                  "Effector: B\nValue: Power\nOnFire: effects::bad\n"
                  "Effector: N\nCauses: Hit with Amount[6]\nOnFire: effects::now\n"
                  "Effector: Z\nCauses: Hit with Amount[6]\nOnFire: effects::nothing\n");
    ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    float& seen = *static_cast<float*>(scriptState.serverEngine->GetModule("effects")->GetAddressOfGlobalVar(0));
    EffectEvent event(shooter, 0, target);
    EffectorState state;
    // seen becomes e[0] + e.range = 3 + 5 = 8, and the 9 written through the script's handle must
    // arrive in the caller's state.
    triggerEffector(event, make(L"S", {L"3"}), state);
    EXPECT_FLOAT_EQ(seen, 8);
    EXPECT_FLOAT_EQ(state.val1, 9);
    // Emptied first so that the message found afterwards belongs to this call. The effector has
    // one value, which makes index 1 the first one out of range.
    log.clear();
    triggerEffector(event, make(L"B", {L"3"}), state);
    EXPECT_NE(log.text().find("Index out-of-bounds when accessing Effector"), std::string::npos) << log.text();
    triggerEffector(event, make(L"N", {}), state);
    // The list holds exactly one hit because the two effectors triggered before this one cause no
    // effects.
    EXPECT_EQ(hits, (std::vector<Hit>{{target, 6}}));
    log.clear();
    triggerEffector(event, make(L"Z", {}), state);
    EXPECT_NE(log.text().find("Null Event@ when triggering effector"), std::string::npos) << log.text();
}

} // namespace
