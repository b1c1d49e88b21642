// The session's two engines compile on their loader threads while other threads run code compiled before: the
// compiler's lock covers compilations and releases, runs share nothing of it. Meant for the ThreadSanitizer build
// (a race here is a report there); in the plain build it still checks every run's result.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jit/internal/asCJITCompiler.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/program_generator.h"
#include "tests/support/test_thread.h"

using namespace AngelScript;

namespace {

// No globals, so that runs on several threads at once neither race on them nor see each other's values: integer
// and float loops, script calls, a direct native, handles of a script class and a caught exception.
const char* const steadyScript = R"(
class Node { int value; Node@ next; Node(int v) { value = v; } }
int fold(int a, int b) { return (a * 31 + b) % 1000003; }
int64 run() {
    int64 total = 0;
    Node@ head;
    for (int i = 0; i < 200; i++) {
        Node@ n = Node(i);
        @n.next = head;
        @head = n;
        total = fold(int(total), i) + passThrough(i % 7);
        float f = float(i) * 0.25f;
        total += int64(f * f) % 13;
    }
    for (Node@ n = head; n !is null; @n = n.next)
        total ^= n.value;
    int zero = 0;
    try { total += 5 / zero; } catch { total += 17; }
    return total;
})";

int64_t runSteady(asIScriptFunction* function)
{
    asIScriptContext* const context = function->GetEngine()->CreateContext();
    context->Prepare(function);
    const int state = context->Execute();
    const int64_t result = state == asEXECUTION_FINISHED ? int64_t(context->GetReturnQWord()) : -state;
    context->Release();
    return result;
}

asIScriptFunction* buildSteady(asIScriptEngine* engine)
{
    asIScriptModule* const module = engine->GetModule("steady", asGM_ALWAYS_CREATE);
    module->AddScriptSection("steady", steadyScript);
    if (module->Build() < 0)
        return nullptr;
    return module->GetFunctionByDecl("int64 run()");
}

// A loader's programs: integer, float and call programs, then handle programs, by seed.
std::string loaderProgram(uint32_t seed)
{
    SeededChoices choices(seed);
    return seed % 2 ? generateProgram(choices) : generateHandleProgram(choices);
}

TEST(ConcurrentCompile, BothEnginesCompileWhileOthersRunCompiledCode)
{
    asPrepareMultithread();
    constexpr uint32_t programsPerLoader = 24;
    constexpr int runsPerRunner = 60;

    // The interpreter's results first, on this thread alone.
    std::vector<ScriptRun> expected;
    for (uint32_t seed = 1; seed <= 2 * programsPerLoader; ++seed) {
        EngineUnderTest interpreter(nullptr);
        ScriptRun run;
        if (interpreter.build(loaderProgram(seed), run.buildErrors))
            run = interpreter.run("int64 run()");
        expected.push_back(run);
    }
    int64_t steadyResult = 0;
    {
        EngineUnderTest interpreter(nullptr);
        asIScriptFunction* const steady = buildSteady(interpreter.engine());
        ASSERT_NE(steady, nullptr);
        steadyResult = runSteady(steady);
    }

    asCJITCompiler compiler;
    {
        EngineUnderTest server(&compiler);
        EngineUnderTest client(&compiler);
        // As the game's engines: garbage is collected when the game says, not by whichever thread makes an object.
        // (With the automatic collection a runner frees the other runners' objects, and ThreadSanitizer reports the
        // script library's collector, whose reference counts are atomics it cannot see in the uninstrumented
        // library.)
        for (EngineUnderTest* engine : {&server, &client})
            engine->engine()->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, 0);
        asIScriptFunction* const steadyOn[] = {buildSteady(server.engine()), buildSteady(client.engine())};
        ASSERT_NE(steadyOn[0], nullptr);
        ASSERT_NE(steadyOn[1], nullptr);
        EXPECT_EQ(runSteady(steadyOn[0]), steadyResult);

        // Each loader builds its own programs into its engine (a new build replaces and releases the last one's
        // functions) and runs each once; each runner alternates between the engines' steady code.
        const auto load = [&](EngineUnderTest* engine, uint32_t first) {
            for (uint32_t seed = first; seed < first + 2 * programsPerLoader; seed += 2) {
                ScriptRun run;
                if (engine->build(loaderProgram(seed), run.buildErrors))
                    run = engine->run("int64 run()");
                EXPECT_EQ(run, expected[seed - 1]) << "seed " << seed;
            }
            asThreadCleanup();
        };
        const auto runSteadyCode = [&](int firstEngine) {
            for (int i = 0; i < runsPerRunner; ++i)
                EXPECT_EQ(runSteady(steadyOn[(firstEngine + i) % 2]), steadyResult) << "run " << i;
            asThreadCleanup();
        };
        qvtest::TestThread serverLoader([&] { load(&server, 1); });
        qvtest::TestThread clientLoader([&] { load(&client, 2); });
        qvtest::TestThread runnerOne([&] { runSteadyCode(0); });
        qvtest::TestThread runnerTwo([&] { runSteadyCode(1); });
        serverLoader.join();
        clientLoader.join();
        runnerOne.join();
        runnerTwo.join();
    }
    EXPECT_TRUE(compiler.pageRanges().empty()) << "both engines released every function";
    const JitCoverage coverage = compiler.coverage();
    EXPECT_GT(coverage.native[asBC_CALLSYS], 0u) << "the direct native ran as machine code";
    EXPECT_GT(coverage.native[asBC_REFCPY], 0u) << "the handle copies ran as machine code";
}

} // namespace
