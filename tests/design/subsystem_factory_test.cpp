// The structure factory: a planet's structures are built in their owner's name spaces with the alter hooks of the
// owner, its traits and the planet's conditions; an object without owner builds none.
#include <angelscript.h>

#include "design/subsystem.h"
#include "design/internal/script_subsys_fact.h"
#include "design/internal/subsystem_factory.h"
#include "empire/empire_registry.h"
#include "empire/empire.h"
#include "empire/traits.h"
#include "foundation/rwlock.h"
#include "script/script_state.h"
#include "tests/design/subsystems_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "universe/habitation.h"
#include "universe/planet_types.h"

using namespace qvtest;
using namespace AngelScript;

namespace {

std::vector<float> hookArguments; // each by-name hook call on "Power": its argument

// Registered with asCALL_CDECL, so it must stay a plain function with this signature, and it can
// reach its list only through a global.
void noteArgument(float argument) { hookArguments.push_back(argument); }

// A by-name hook is called once for each value, the standard ones included. The test on the name
// therefore keeps one entry per hook. The parameter list must match the declaration that hook()
// looks up.
const char* hookScript = R"(
void alter(subSystem@ sys, const string@ name, float tag) {
    if (name == "Power")
        noteArgument(tag);
}
)";

class SubSystemFactoryTest : public SubSystemsTest {
protected:
    void addRegistrars() override
    {
        SubSystemsTest::addRegistrars();
        addScriptRegistrar(ScriptPhase::members, [] {
            scriptState.serverEngine->RegisterGlobalFunction("void noteArgument(float)", asFUNCTION(noteArgument), asCALL_CDECL);
        });
    }
    // Needs the "effects" module, so setUpScripts must have run before. The parts are the by-mode
    // function, left null here, the by-name function and the arguments; the argument is the mark
    // that tells the hooks apart in hookArguments.
    EvaluatedAlterHook hook(float argument)
    {
        asIScriptFunction* byName =
            scriptState.serverEngine->GetModule("effects")->GetFunctionByDecl("void alter(subSystem@,const string@,float)");
        EXPECT_NE(byName, nullptr);
        return {nullptr, byName, {argument}};
    }
};

TEST_F(SubSystemFactoryTest, PlanetStructuresGetTheHooksOfOwnerTraitsAndConditions)
{
    setUpScripts(hookScript);
    loadSubSystems("System: Works\nPower: Scale + Object.Scale\n");
    GameEmpires empires;
    empire* owner = empires.add(1, L"Owner");
    owner->alterHooks = {hook(1)};
    ScriptTrait hardy;
    hardy.alterHooks = {hook(2)};
    // The map holds the address of a local. Locals are destroyed in reverse order, hardy before
    // empires, so the test empties the map before it ends.
    owner->traits[L"hardy"] = &hardy;
    planetCondition windy;
    windy.hooks = {{nullptr, hook(3).byNameFunction, {3}}};
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    auto* planet = new objHabitation(nullptr, owner);
    planet->setParent(g.getSystem(0));
    planet->addCondition(&windy);

    std::unique_ptr<SubSystemFactory> factory = createSubSystemFactory();
    // The name spaces exist only between prepare and release, so every build has to happen in
    // between. The caller owns the result, and its values are already evaluated, which is why they
    // can be read after release.
    factory->prepare(planet);
    std::unique_ptr<subSystem> works(factory->makeSubSystem(&def(L"Works")));
    factory->release();
    ASSERT_NE(works, nullptr);
    EXPECT_EQ(hookArguments, (std::vector<float>{1, 2, 3})) << "the owner's, the trait's, then the condition's";
    EXPECT_FLOAT_EQ(works->values[0], 20) << "a plain Scale and Object.Scale both read the planet's 10";
    EXPECT_EQ(owner->formulaSpaces.space(L"Object"), nullptr) << "released: the object's variables are gone";
    EXPECT_EQ(factory->makeSubSystem(&def(L"Works")), nullptr) << "released: nothing is built";

    owner->traits.clear();
    // The planet is detached and killed while windy, whose address it was given, is still in
    // scope.
    planet->setOwner(nullptr);
    planet->kill(true);
}

TEST_F(SubSystemFactoryTest, WithoutAnOwnerNothingIsBuilt)
{
    loadSubSystems("System: Works\nPower: 1\n");
    std::unique_ptr<SubSystemFactory> factory = createSubSystemFactory();
    // Each prepare gets its release, even when there was no object to build for, before the
    // factory is prepared again.
    factory->prepare(nullptr);
    EXPECT_EQ(factory->makeSubSystem(&def(L"Works")), nullptr);
    factory->release();
    auto* drifter = new CountingObject();
    factory->prepare(drifter);
    EXPECT_EQ(factory->makeSubSystem(&def(L"Works")), nullptr) << "an object that belongs to no empire";
    factory->release();
    drifter->kill(true);
}

} // namespace

namespace {

class ScriptFactory : public SubSystemsTest {
protected:
    void SetUp() override
    {
        SubSystemsTest::SetUp();
        owner = empires.add(1, L"Owner");
        // generateSubSystems builds for the active empire and refuses without one, so it is set
        // before any test body runs.
        setActiveEmpire(owner);
        // Probe puts something into every list that compare() reads: hints, a consumption, a
        // requirement, hit points and mass. Defense takes its amount from the value Plain, so it
        // follows the scale of the build.
        loadSubSystems("System: Probe\nSeen: Size\nPlain: Scale\nConsumes:\nOre[2]\nRequires:\nTo Run: Crew[1]\n"
                       "Hints: Offense[5], Defense[Plain]\nDurability: 7\nMass: 3\n"
                       "System: Mount\nHints: Offense[1]\nDurability: 2\nMass: 1\n");
        ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    }
    void TearDown() override
    {
        // Fixture members are destroyed after TearDown, so the active empire is reset while the
        // empire still exists.
        setActiveEmpire(nullptr);
        SubSystemsTest::TearDown();
    }

    GameEmpires empires;
    empire* owner = nullptr;
};

TEST_F(ScriptFactory, BuildsSeeTheObjectAndTheirOwnScale)
{
    ScriptSubSysFact f;
    // Seen is the object's size, 2 * 3 = 6. The expected Plain and size of 1 equal 2 * 0.5, the
    // object's scale times the active one.
    f.objectScale = 2;
    f.objectSizeFactor = 3;
    f.activeScale = 0.5f;
    ASSERT_TRUE(f.generateSubSystems(&def(L"Probe"), nullptr));
    ASSERT_NE(f.active, nullptr);
    EXPECT_EQ(f.linked, nullptr) << "no linked definition: only the active build";
    EXPECT_FLOAT_EQ(f.active->value(L"Seen"), 6) << "the object's Size, before the own Size exists";
    EXPECT_FLOAT_EQ(f.active->value(L"Plain"), 1) << "the own scale comes first";
    EXPECT_FLOAT_EQ(f.active->get_size(), 1);
    EXPECT_EQ(owner->formulaSpaces.space(L"Object"), nullptr) << "the build's variables are gone";

    setActiveEmpire(nullptr);
    // A refused call also drops the earlier build: active was set before and is null afterwards.
    EXPECT_FALSE(f.generateSubSystems(&def(L"Probe"), nullptr));
    EXPECT_EQ(f.active, nullptr) << "without an active empire nothing is built";
}

TEST_F(ScriptFactory, CompareSubtractsTheOtherBuild)
{
    ScriptSubSysFact mine, none;
    ASSERT_TRUE(mine.generateSubSystems(&def(L"Probe"), &def(L"Mount")));
    ASSERT_NE(mine.linked, nullptr);
    mine.compare(none, false);
    // Hints, hit points and mass count as gains, while consumption and requirements are entered
    // negative: Ore[2] gives -2 and Crew[1] gives -1. Defense is Plain, which is 1 at the default
    // scales.
    const std::map<std::wstring, float> alone{{L"Crew", -1}, {L"Defense", 1}, {L"HP", 7}, {L"Mass", 3},
                                              {L"Offense", 5}, {L"Ore", -2}};
    EXPECT_EQ(mine.hintDeltas, alone) << "the linked build is left out";
    mine.compare(none, true);
    // The deltas are made anew by each compare: 5 + 1 from Mount gives 6, not 11 on top of the
    // last result. Hit points are 7 + 2 = 9.
    EXPECT_FLOAT_EQ(mine.hintDeltas[L"Offense"], 6);
    EXPECT_FLOAT_EQ(mine.hintDeltas[L"HP"], 9);
    none.compare(mine, false);
    EXPECT_FLOAT_EQ(none.hintDeltas[L"Offense"], -5) << "every sign reversed";
    none.clearSubSystems();
    ScriptSubSysFact empty;
    empty.compare(none, true);
    EXPECT_TRUE(empty.hintDeltas.empty());
}

} // namespace
