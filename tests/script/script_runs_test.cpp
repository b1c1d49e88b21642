// Script runs and the garbage collector of their engine never overlap: the collector skips its step while a run
// is under way on another thread, and a churn of collectable cycles on one thread with collections on another
// loses nothing and frees everything (TSan sees every access pair).
#include <gtest/gtest.h>

#include <angelscript.h>

#include <atomic>
#include <chrono>

#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "tests/script/script_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

using namespace AngelScript;

namespace {

std::atomic<bool> holding{false};
std::atomic<bool> entered{false};
bool keepHolding() { return holding.load(); }
void markEntered() { entered.store(true); }

// A run of the other engine's function from native code, as a script of one engine that reaches the other would.
AngelScript::asIScriptFunction* otherFunction = nullptr;
std::atomic<int> otherRuns{0};
void runOther()
{
    if (!otherFunction)
        return;
    asIScriptContext* context = otherFunction->GetEngine()->CreateContext();
    context->Prepare(otherFunction);
    if (runScript(context) == asEXECUTION_FINISHED)
        ++otherRuns;
    context->Release();
}

class ScriptRuns : public qvtest::ScriptFixture {
protected:
    void SetUp() override
    {
        previous = scriptState.serverEngine;
        scriptState.serverEngine = engine;
        engine->RegisterGlobalFunction("bool keepHolding()", asFUNCTION(keepHolding), asCALL_CDECL);
        engine->RegisterGlobalFunction("void markEntered()", asFUNCTION(markEntered), asCALL_CDECL);
        engine->RegisterGlobalFunction("void runOther()", asFUNCTION(runOther), asCALL_CDECL);
        ASSERT_TRUE(build(R"(
class Node { Node@ next; array<Node@> list; }
class Tail { Tail@ next; ~Tail() { runOther(); } }
void leaveTails() { Tail a; Tail b; @a.next = b; @b.next = a; }
void hold() { markEntered(); while (keepHolding()) {} }
void churn() {
    for (int i = 0; i < 50; ++i) { Node a; Node b; @a.next = b; @b.next = a; a.list.resize(1); @a.list[0] = b; b.list.resize(1); @b.list[0] = a; }
}
)")) << messageText();
    }
    void TearDown() override { scriptState.serverEngine = previous; }

    // Runs a void function of the module on a context of its own, as the game's hooks do.
    void runOnce(const char* decl)
    {
        asIScriptContext* context = engine->CreateContext();
        context->Prepare(engine->GetModule("test")->GetFunctionByDecl(decl));
        EXPECT_EQ(runScript(context), asEXECUTION_FINISHED);
        context->Release();
    }

    asIScriptEngine* previous = nullptr;
};

TEST_F(ScriptRuns, TheCollectorSkipsItsStepWhileAnotherThreadRunsAScript)
{
    holding = true;
    entered = false;
    qvtest::TestThread runner([this] { runOnce("void hold()"); });
    ASSERT_TRUE(qvtest::waitUntil([] { return entered.load(); }));
    EXPECT_FALSE(collectGarbageBetweenRuns(engine, asGC_FULL_CYCLE)) << "a run is under way";
    holding = false;
    runner.join();
    EXPECT_TRUE(collectGarbageBetweenRuns(engine, asGC_FULL_CYCLE));
}

TEST_F(ScriptRuns, RunsAndCollectionsOnTwoThreadsMeetNeitherLossNorLeftovers)
{
    std::atomic<bool> done{false};
    qvtest::TestThread churner([&] {
        for (int i = 0; i < 100; ++i)
            runOnce("void churn()");
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + qvtest::waitLimit;
    while (!done.load()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        collectGarbageBetweenRuns(engine, asGC_ONE_STEP | asGC_DETECT_GARBAGE | asGC_DESTROY_GARBAGE);
    }
    churner.join();
    EXPECT_TRUE(collectGarbageBetweenRuns(engine, asGC_FULL_CYCLE));
    EXPECT_EQ(collectGarbage(), 0u) << "every cycle the churn left was freed";
}

// The collector's thread may never have run a script: a destructor the collection calls that runs a script of the
// other engine is then that thread's first run, and it must not wait for the lock the collection holds.
TEST_F(ScriptRuns, ACollectionOnAFreshThreadMayRunTheOtherEngine)
{
    asIScriptEngine* other = asCreateScriptEngine();
    asIScriptModule* module = other->GetModule("other", asGM_ALWAYS_CREATE);
    module->AddScriptSection("other", "int one() { return 1; }");
    ASSERT_GE(module->Build(), 0);
    asIScriptEngine* const previousClient = scriptState.clientEngine;
    scriptState.clientEngine = other;
    otherFunction = module->GetFunctionByDecl("int one()");
    otherRuns = 0;
    runOnce("void leaveTails()");
    bool collected = false;
    qvtest::TestThread collector([&] { collected = collectGarbageBetweenRuns(engine, asGC_FULL_CYCLE); });
    collector.join();
    EXPECT_TRUE(collected);
    EXPECT_EQ(otherRuns.load(), 2) << "each of the two tails ran the other engine's function";
    otherFunction = nullptr;
    scriptState.clientEngine = previousClient;
    other->ShutDownAndRelease();
}

TEST_F(ScriptRuns, AnEngineOfItsOwnCollectsAtOnce)
{
    scriptState.serverEngine = previous;
    runOnce("void churn()");
    EXPECT_TRUE(collectGarbageBetweenRuns(engine, asGC_FULL_CYCLE));
    EXPECT_EQ(collectGarbage(), 0u);
    EXPECT_FALSE(collectGarbageBetweenRuns(nullptr, asGC_FULL_CYCLE));
}

} // namespace
