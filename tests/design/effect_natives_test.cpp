// The native effect functions change the objects the Part names (obj or target), with cargo spill, and script
// effects reach objects through their Object methods.
#include <angelscript.h>

#include <functional>

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "empire/empire.h"
#include "empire/resources.h"
#include "tests/empire/empire_fixture.h"
#include "empire/universe_empire_link.h"
#include "script/script_engines.h"
#include "tests/design/effects_fixture.h"
#include "universe/docking.h"
#include "universe/habitation.h"
#include "universe/mobile_mover.h"

using namespace qvtest;
using namespace AngelScript;

namespace {

// Records what it was asked to repair.
class RepairableObject : public CountingObject {
public:
    void repair(float amount) override { repaired += amount; }
    float repaired = 0;
};

class EffectNatives : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        previousEmpires = empireLink.get();
        installUniverseEmpireLink();
        loadResources(writeFile("resources.xml", "<resources><resource name=\"Metals\"><canBeCargo/></resource>"
                                                 "<resource name=\"Fuel\"><canBeCargo/></resource>"
                                                 "<resource name=\"Ore\"/></resources>"));
        g = &makeGalaxy({{0, 0, 0}});
        obj = addObject(g->getSystem(0), {});
        target = new RepairableObject();
        target->setParent(g->getSystem(0));
    }
    void TearDown() override
    {
        EffectsTest::TearDown();
        empireLink.install(previousEmpires);
        clearResources();
    }

    // Runs `text` as the Tick of an effect with the values a and b, for a step of `time` seconds.
    // On `on` in place of the usual target when given.
    EffectEvent& tick(const std::string& text, std::array<float, 6> values = {}, float time = 1.f,
                      generic_object* on = nullptr)
    {
        clearEffects();
        const std::string loaded = loadEffects("Name: T\nValue: a\nValue: b\nTick: " + text + "\n");
        EXPECT_EQ(loaded.find("error"), std::string::npos) << loaded;
        data.effect = findEffectByName(L"T");
        data.values = values;
        event = std::make_unique<EffectEvent>(obj, time, on ? on : target);
        data.effect->Tick(*event, data);
        return *event;
    }

    State& state(generic_object* object, const wchar_t* name) { return object->getOrCreateState(name); }

    EmpireLink* previousEmpires = nullptr;
    GameEmpires empires;
    objGalaxy* g = nullptr;
    CountingObject* obj = nullptr;
    RepairableObject* target = nullptr;
    effect_data data;
    std::unique_ptr<EffectEvent> event;
};

TEST_F(EffectNatives, AmountsGoToTheTargetWithCargoSpillAndMayGoNegative)
{
    struct Case {
        float cargoFree;
        float val, inCargo, cargoUsed;
    };
    // 5 into a state with room 2: the rest of 3 fits only when more than 3.0003 units of cargo are free.
    for (const Case& c : {Case{10, 10, 3, 3}, Case{3.0003f, 10, 3.0003f, 3.0003f}, Case{2, 10, 2, 2}}) {
        target->cargoCapacity = c.cargoFree;
        target->cargoUsed = 0;
        state(target, L"Metals") = State{8, 10, 0, 0, state(target, L"Metals").resource};
        tick("AddAmount(a, \"Metals\")", {5});
        EXPECT_FLOAT_EQ(state(target, L"Metals").val, c.val) << c.cargoFree;
        EXPECT_FLOAT_EQ(state(target, L"Metals").inCargo, c.inCargo) << c.cargoFree;
        EXPECT_FLOAT_EQ(target->cargoUsed, c.cargoUsed) << c.cargoFree;
    }
    EXPECT_FLOAT_EQ(state(obj, L"Metals").val, 0) << "the target's state, not the object's";
    state(target, L"Ore") = State{8, 10, 0, 0, state(target, L"Ore").resource};
    tick("AddAmount(5, \"Ore\")");
    EXPECT_FLOAT_EQ(state(target, L"Ore").val, 10) << "no cargo resource: the rest is lost";
    EXPECT_FLOAT_EQ(state(target, L"Ore").inCargo, 0);

    state(target, L"Fuel") = State{2, 10, 0, 1, state(target, L"Fuel").resource};
    target->cargoUsed = 1;
    tick("SubAmount(5, \"Fuel\")");
    EXPECT_FLOAT_EQ(state(target, L"Fuel").inCargo, 0);
    EXPECT_FLOAT_EQ(target->cargoUsed, 0);
    EXPECT_FLOAT_EQ(state(target, L"Fuel").val, -2);
}

TEST_F(EffectNatives, MaximaAndRequirementsChangeOnTheTarget)
{
    struct Case {
        const char* text;
        State before, after;
    };
    const Case cases[] = {
        {"AddMax(5, \"Ore\", 0.5)", {1, 10, 0, 0}, {3.5f, 15, 0, 0}},
        {"AddMax(5, \"Ore\", 0)", {1, 10, 0, 0}, {1, 15, 0, 0}},
        {"AddMax(5, \"Ore\")", {1, 10, 0, 0}, {1, 15, 0, 0}},
        {"SubMax(4, \"Ore\")", {8, 10, 0, 0}, {6, 6, 0, 0}},
        {"SubMax(4, \"Ore\")", {3, 10, 0, 0}, {3, 6, 0, 0}},
        {"AddRequire(2, \"Ore\")", {3, 10, 1, 0}, {3, 10, 3, 0}},
        {"SubRequire(2, \"Ore\")", {3, 10, 1, 0}, {3, 10, -1, 0}},
    };
    for (const Case& c : cases) {
        State before = c.before;
        before.resource = state(target, L"Ore").resource;
        state(target, L"Ore") = before;
        tick(c.text);
        const State& after = state(target, L"Ore");
        EXPECT_FLOAT_EQ(after.val, c.after.val) << c.text;
        EXPECT_FLOAT_EQ(after.max, c.after.max) << c.text;
        EXPECT_FLOAT_EQ(after.required, c.after.required) << c.text;
    }
}

TEST_F(EffectNatives, TrackedMaximaMoveTheOwnersStat)
{
    empire& owner = *empires.add(1, L"Owner");
    target->setOwner(&owner);
    tick("AddMaxTracked(a, \"Ore\", 0, \"OreRoom\")", {6});
    EXPECT_DOUBLE_EQ(owner.getStat(L"OreRoom"), 6);
    tick("SubMaxTracked(a, \"Ore\", \"OreRoom\")", {2});
    EXPECT_DOUBLE_EQ(owner.getStat(L"OreRoom"), 4);
    EXPECT_FLOAT_EQ(state(target, L"Ore").max, 4);
    target->setOwner(nullptr);
    tick("AddMaxTracked(a, \"Ore\", 0, \"OreRoom\")", {6});
    EXPECT_DOUBLE_EQ(owner.getStat(L"OreRoom"), 4) << "without an owner only the state changes";
}

// Speed, cargo space, bays and research belong to the object whose effect runs; their losses to the target.
TEST_F(EffectNatives, ObjectAndTargetNativesPickTheRightObject)
{
    auto* mover = new MobileMover();
    generic_object* ship = addObject(g->getSystem(0), {5, 0, 0}, std::unique_ptr<MoveHandler>(mover));
    obj = static_cast<CountingObject*>(ship);
    tick("IncSpeed(3)");
    tick("DecSpeed(1)");
    EXPECT_FLOAT_EQ(mover->getThrust(), 2);

    tick("AddCargoSpace(a)", {7});
    tick("AddShipSpace(a)", {9});
    EXPECT_FLOAT_EQ(obj->cargoCapacity, 7);
    EXPECT_FLOAT_EQ(obj->bayCapacity, 9);

    empire& owner = *empires.add(2, L"Researchers");
    obj->setOwner(&owner);
    tick("IncResearch(5)");
    tick("DecResearch(2)");
    EXPECT_DOUBLE_EQ(owner.getResearchRate(), 3);
    obj->setOwner(nullptr);

    tick("Repair(a)", {4}, 0.25f);
    EXPECT_FLOAT_EQ(target->repaired, 1) << "x times the step's time";
}

// Capacity falls; cargo that no longer fits leaves the cargo states in state order, and docked ships that no longer
// fit leave the bay.
TEST_F(EffectNatives, LostSpaceEmptiesCargoAndBays)
{
    target->cargoCapacity = 10;
    target->cargoUsed = 9;
    state(target, L"Fuel").inCargo = 2;
    state(target, L"Metals").inCargo = 7;
    state(target, L"Ore").inCargo = 5; // not a cargo resource: never touched
    tick("SubCargoSpace(4)");
    EXPECT_FLOAT_EQ(target->cargoCapacity, 6);
    EXPECT_FLOAT_EQ(target->cargoUsed, 6);
    EXPECT_FLOAT_EQ(state(target, L"Fuel").inCargo, 0);
    EXPECT_FLOAT_EQ(state(target, L"Metals").inCargo, 6);
    EXPECT_FLOAT_EQ(state(target, L"Ore").inCargo, 5);
    tick("SubCargoSpace(100)");
    EXPECT_FLOAT_EQ(target->cargoCapacity, 0);

    target->bayCapacity = 20;
    CountingObject* first = addObject(g->getSystem(0), {1, 0, 0});
    CountingObject* second = addObject(g->getSystem(0), {2, 0, 0});
    ASSERT_TRUE(dockObject(target, first));
    ASSERT_TRUE(dockObject(target, second));
    tick("SubShipSpace(18.5)"); // room for one of the two left
    EXPECT_EQ(target->getDockedObjects().size(), 1u);
    EXPECT_EQ(target->getDockedObjects().front().object, second);
}

TEST_F(EffectNatives, GenerationDrainAndProductionWorkOnTheObject)
{
    struct Case {
        const char* text;
        float time, cargoCapacity;
        State metals, ore;           // before: val, max, required, inCargo
        float metalsVal, metalsCargo, oreVal; // after
    };
    const Case cases[] = {
        {"Generate(\"Metals\", 4)", 0.5f, 0, {1, 10, 0, 0}, {}, 3, 0, 0},
        {"Generate(\"Metals\", 4)", 1, 5, {9, 10, 0, 0}, {}, 10, 3, 0},
        {"GenerateNoCargo(\"Metals\", 4)", 1, 5, {9, 10, 0, 0}, {}, 10, 0, 0},
        {"Drain(\"Metals\", 4)", 1, 0, {3, 10, 0, 0}, {}, 0, 0, 0},
        // 4 units a second, each costing 2 ore: 8 ore in, 4 metals out.
        {"Produce(\"Metals\", \"Ore\", 4, 2)", 1, 0, {0, 10, 0, 0}, {10, 20, 0, 0}, 4, 0, 2},
        // Only 6 ore available: 3 units.
        {"ProduceNoCargo(\"Metals\", \"Ore\", 4, 2)", 1, 0, {0, 10, 0, 0}, {10, 20, 4, 0}, 3, 0, 4},
        // No room left for metals: nothing.
        {"ProduceNoCargo(\"Metals\", \"Ore\", 4, 2)", 1, 0, {10, 10, 0, 0}, {10, 20, 0, 0}, 10, 0, 10},
        // A ratio of 0: bounded by the rate alone, no ore spent.
        {"Produce(\"Metals\", \"Ore\", 4, 0)", 1, 0, {0, 10, 0, 0}, {10, 20, 0, 0}, 4, 0, 10},
    };
    for (const Case& c : cases) {
        obj->cargoCapacity = c.cargoCapacity;
        obj->cargoUsed = 0;
        for (auto [name, value] : {std::pair{L"Metals", c.metals}, std::pair{L"Ore", c.ore}}) {
            value.resource = state(obj, name).resource;
            state(obj, name) = value;
        }
        tick(c.text, {}, c.time);
        EXPECT_FLOAT_EQ(state(obj, L"Metals").val, c.metalsVal) << c.text;
        EXPECT_FLOAT_EQ(state(obj, L"Metals").inCargo, c.metalsCargo) << c.text;
        EXPECT_FLOAT_EQ(state(obj, L"Ore").val, c.oreVal) << c.text;
    }
}

// Only planets have a population; one left above a lowered maximum falls to it, through the owner's books when it
// has one.
TEST_F(EffectNatives, PopulationMaximaChangeOnPlanetsAlone)
{
    auto* planet = new objHabitation(nullptr, nullptr);
    planet->setParent(g->getSystem(0));
    planet->setMaxPopulation(10);
    planet->setPopulation(10);
    tick("AddMaxPop(5)", {}, 1, planet);
    EXPECT_FLOAT_EQ(planet->getMaxPopulation(), 15);
    EXPECT_FLOAT_EQ(planet->getPopulation(), 10);
    tick("SubMaxPop(a)", {8}, 1, planet);
    EXPECT_FLOAT_EQ(planet->getMaxPopulation(), 7);
    EXPECT_FLOAT_EQ(planet->getPopulation(), 7) << "no owner: set to the maximum";

    empire& owner = *empires.add(5, L"Settlers");
    planet->setOwner(&owner);
    planet->setMaxPopulation(10);
    planet->setPopulation(0);
    planet->modPopulation(&owner, 10); // settlers, all of them
    tick("SubMaxPop(4)", {}, 1, planet);
    EXPECT_FLOAT_EQ(planet->getPopulation(), 6);
    EXPECT_FLOAT_EQ(planet->getMaxPopulation(), 6);

    tick("AddMaxPop(5)"); // the usual target is no planet
    EXPECT_EQ(target->getKind(), kindObject);
    planet->setOwner(nullptr);
}

TEST_F(EffectNatives, DeathQueuesALoudDestructionAndSkipAnswers)
{
    obj->setFlag(objSilentDestroy, true);
    tick("Death");
    EXPECT_TRUE(obj->getFlag(objQueueDestroy));
    EXPECT_FALSE(obj->getFlag(objSilentDestroy));
    EXPECT_FALSE(target->getFlag(objQueueDestroy));
    EXPECT_EQ(tick("Skip").state, ESC_SKIP);
}

// A state name as the amount reads the available amount of that state on the event's object.
TEST_F(EffectNatives, AStateNameArgumentReadsTheObjectsAvailableAmount)
{
    state(obj, L"Fuel") = State{6, 10, 2, 1, state(obj, L"Fuel").resource};
    tick("AddRequire(\"Fuel\", \"Ore\")");
    EXPECT_FLOAT_EQ(state(target, L"Ore").required, 5);
}

}
