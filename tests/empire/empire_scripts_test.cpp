// The empire's script side: the "empire_ai" registration hooks and the State natives.
#include <angelscript.h>

#include "empire/resources.h"
#include "empire/state_natives.h"
#include "empire/universe_empire_link.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/empire/empire_fixture.h"
#include "tests/script/script_fixture.h"
#include "tests/script/script_host_fixture.h"
#include "tests/universe/universe_fixture.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Runs the empire code from AngelScript in two groups of tests. In the first, scripts built as the
// module "empire_ai" call note, and the recorded numbers show which hook ran, in what order and
// for which active empire. In the second, native functions are registered as methods of bare State
// and Object types, and short scripts call them on one shared state and object that are reset
// before each test. Functions must be registered before a module that calls them is built, and the
// empires must be cleared while the engine still exists.
int idOf(const empire* e) { return e ? e->ID : -1; }
// Gives -1 while no empire is active, so a script can note that case without touching a null
// handle.
int activeId() { return idOf(getActiveEmpire()); }

class EmpireHooks : public ScriptHostFixture {
protected:
    void SetUp() override
    {
        // The signatures below name Empire, so the base has to leave an engine that already knows
        // that type.
        ScriptHostFixture::SetUp();
        scriptState.serverEngine->RegisterGlobalFunction("int idOf(Empire@)", asFUNCTION(idOf), asCALL_CDECL);
        scriptState.serverEngine->RegisterGlobalFunction("int activeId()", asFUNCTION(activeId), asCALL_CDECL);
    }
    void TearDown() override
    {
        clearEmpires(); // before the engine goes
        ScriptHostFixture::TearDown();
    }
    void buildEmpireAI(const char* code)
    {
        // Always creating replaces an existing module of this name, so no function of an earlier
        // build mixes with the new code.
        asIScriptModule* module = scriptState.serverEngine->GetModule("empire_ai", asGM_ALWAYS_CREATE);
        module->AddScriptSection("empire_ai", code);
        ASSERT_GE(module->Build(), 0) << log();
    }
};

TEST_F(EmpireHooks, EachNewEmpireRunsItsHookAsTheActiveEmpire)
{
    buildEmpireAI("void registerEmpireData(Empire@ e) { note(idOf(e)); note(activeId()); }\n"
                  "void registerSpecialEmpires() { note(1000 + activeId()); }\n");
    createSpecialEmpires();
    empire* player = addEmpire(3);
    // Made active before empire 4 is added, so that the check below can tell a restored empire
    // from one left active by the hook.
    setActiveEmpire(player);
    addEmpire(4);
    // The added 1000 tells the two hooks apart: the special empire 255 notes 255, 255 and then
    // 1255, while empires 3 and 4 run only the per-empire hook and note their ID twice.
    EXPECT_EQ(notes(), (std::vector<int>{255, 255, 1255, 3, 3, 4, 4}));
    EXPECT_EQ(getActiveEmpire(), player) << "the empire active before is restored";
    // Any non-null function will do here, as it only has to be gone after the call; the hook
    // itself sets none.
    player->aiTickFunction = function("empire_ai", "void registerSpecialEmpires()");
    EXPECT_EQ(player->callRegisterEmpireData(), asEXECUTION_FINISHED);
    EXPECT_EQ(player->aiTickFunction, nullptr) << "the old AI's hooks are dropped first";
}

TEST_F(EmpireHooks, AMissingModuleOrFunctionIsSkipped)
{
    createSpecialEmpires();
    empire* e = addEmpire(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->callRegisterEmpireData(), asNO_MODULE);
    // The second half starts as a new game, with empire 1 added afresh and a module that exists
    // but lacks both hooks.
    clearEmpires();
    buildEmpireAI("void somethingElse() {}\n");
    createSpecialEmpires();
    EXPECT_EQ(addEmpire(1)->callRegisterEmpireData(), asNO_FUNCTION);
    EXPECT_TRUE(notes().empty());
}

// The looked-up hooks go with the game's empires: a rebuilt module's functions run, never the discarded ones.
TEST_F(EmpireHooks, ANewGameLooksTheHooksUpAgain)
{
    buildEmpireAI("void registerSpecialEmpires() { note(1); }\n");
    createSpecialEmpires();
    clearEmpires();
    scriptState.serverEngine->DiscardModule("empire_ai");
    scriptState.serverEngine->GarbageCollect();
    buildEmpireAI("void registerSpecialEmpires() { note(2); }\n");
    createSpecialEmpires();
    // A hook kept from the first game would give 1, 1 here.
    EXPECT_EQ(notes(), (std::vector<int>{1, 2}));
}

// Scripts get the address of this one state as an uncounted handle, so it has static lifetime and
// the tests can read it directly after a script ran.
State testStateValue;
generic_object* testObjectValue = nullptr;

State* testState() { return &testStateValue; }
// The game's engines count Object handles, so a handle passed to a native carries a reference; this stand-in
// type is uncounted, so the reference is added here.
generic_object* testObject()
{
    testObjectValue->addRef();
    return testObjectValue;
}

class StateNatives : public ScriptFixture {
protected:
    StateNatives()
    {
        // Size 0 is enough because scripts only ever hold handles to these types and never create
        // a value of them.
        engine->RegisterObjectType("State", 0, asOBJ_REF | asOBJ_NOCOUNT);
        engine->RegisterObjectType("Object", 0, asOBJ_REF | asOBJ_NOCOUNT);
        // With this calling convention the State arrives as the first parameter of a free
        // function.
        engine->RegisterObjectMethod("State", "void consume(float, Object@)", asFUNCTION(stateConsume),
                                     asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectMethod("State", "void add(float, Object@)", asFUNCTION(stateAdd), asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectMethod("State", "float getTotalFreeSpace(Object@) const",
                                     asFUNCTION(stateTotalFreeSpace), asCALL_CDECL_OBJFIRST);
        engine->RegisterObjectMethod("State", "float getFreeSpace() const", asFUNCTION(stateFreeSpace),
                                     asCALL_CDECL_OBJFIRST);
        engine->RegisterGlobalFunction("State@ testState()", asFUNCTION(testState), asCALL_CDECL);
        engine->RegisterGlobalFunction("Object@ testObject()", asFUNCTION(testObject), asCALL_CDECL);
    }
    void SetUp() override
    {
        installUniverseEmpireLink();
        loadResources(data.write("resources.xml", "<r><resource name=\"Metals\"><canBeCargo/></resource></r>"));
        testObjectValue = new CountingObject();
        testObjectValue->cargoCapacity = 10;
        // The state outlives each test, so it is reset whole and its resource is looked up again
        // in the table just loaded. With 4 of 6 it has room for 2, and the object's cargo for 10.
        testStateValue = State{};
        testStateValue.resource = getResourceDescriptor(L"Metals");
        testStateValue.val = 4;
        testStateValue.max = 6;
    }
    void TearDown() override
    {
        testObjectValue->kill(true);
        empireLink.install(nullptr);
        clearResources();
    }
    DataFolder data;
};

TEST_F(StateNatives, ANullObjectIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(build("void consumeNull() { testState().consume(1, null); }\n"
                      "void addNull() { testState().add(1, null); }\n"
                      "float total() { return testState().getTotalFreeSpace(null); }\n")) << messageText();
    EXPECT_EQ(exceptionOf("void consumeNull()"), "Null Object@ when consuming a resource");
    EXPECT_EQ(exceptionOf("void addNull()"), "Null Object@ when adding a resource");
    EXPECT_FLOAT_EQ(testStateValue.val, 4);
    // Unlike the two changing calls, this query accepts null and raises no exception; it then
    // counts only the state's own room, 6 - 4 = 2.
    EXPECT_EQ(exceptionOf("float total()"), "");
    EXPECT_FLOAT_EQ(run("float total()")->GetReturnFloat(), 2) << "without an object: max - val";
}

TEST_F(StateNatives, TheyChangeTheStateAndGiveTheHandleBack)
{
    ASSERT_TRUE(build("void fill() { testState().add(5, testObject()); }\n"
                      "void take() { testState().consume(4, testObject()); }\n"
                      "float total() { return testState().getTotalFreeSpace(testObject()); }\n"
                      "float room() { return testState().getFreeSpace(); }\n")) << messageText();
    // Each of the three scripts that call testObject adds one reference, which the native has to
    // release for the count to end where it began.
    const int references = testObjectValue->getRefCount();
    EXPECT_EQ(exceptionOf("void fill()"), "");
    // Adding 5 fills the state first, from 4 to 6, and the other 3 go to cargo. That leaves 0 in
    // the state and 10 - 3 = 7 in cargo.
    EXPECT_FLOAT_EQ(testStateValue.val, 6);
    EXPECT_FLOAT_EQ(testStateValue.inCargo, 3);
    EXPECT_FLOAT_EQ(run("float total()")->GetReturnFloat(), 7);
    EXPECT_FLOAT_EQ(run("float room()")->GetReturnFloat(), 0);
    EXPECT_EQ(exceptionOf("void take()"), "");
    // Consuming goes the other way round: of the 4 asked, 3 come from cargo and the last 1 from
    // the state, 6 - 1 = 5.
    EXPECT_FLOAT_EQ(testStateValue.inCargo, 0);
    EXPECT_FLOAT_EQ(testStateValue.val, 5);
    EXPECT_EQ(testObjectValue->getRefCount(), references) << "every handle's reference was released";
}

} // namespace
} // namespace qvtest
