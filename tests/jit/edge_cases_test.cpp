// The integer edge cases as the interpreter gives them, which generated code must give too: wrapping, signed and
// unsigned division, the divisions it refuses, shift counts past the width, a native bool with high bits set, and an
// endless loop that a run limit must end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "jit/internal/asCJITCompiler.h"
#include "script/script_limits.h"
#include "tests/jit/jit_harness.h"

using namespace AngelScript;

namespace {

struct Edge {
    const char* body;      // the body of `int64 run()`; variables keep the compiler from folding constants
    int64_t result;        // when no exception
    const char* exception; // the interpreter's text, or null
};

const Edge edges[] = {
    {"int a = 0x7FFFFFFF; return a + 1;", -2147483648LL, nullptr},
    {"uint a = 0; return int64(a - 1);", 0xFFFFFFFFLL, nullptr},
    {"int a = -7; return a / 2;", -3, nullptr},
    {"int a = -7; return a % 2;", -1, nullptr},
    {"int a = 7; int b = -2; return a % b;", 1, nullptr},
    {"uint a = 0xFFFFFFFF; return a / 2;", 0x7FFFFFFF, nullptr},
    {"int a = 5; int b = 0; return a / b;", 0, "Divide by zero"},
    {"int a = 5; int b = 0; return a % b;", 0, "Divide by zero"},
    {"uint a = 5; uint b = 0; return a / b;", 0, "Divide by zero"},
    {"int64 a = 5; int64 b = 0; return a % b;", 0, "Divide by zero"},
    {"uint64 a = 5; uint64 b = 0; return int64(a / b);", 0, "Divide by zero"},
    {"int a = -2147483647 - 1; int b = -1; return a / b;", 0, "Overflow in integer division"},
    {"int a = -2147483647 - 1; int b = -1; return a % b;", 0, "Overflow in integer division"},
    {"int64 a = -9223372036854775807 - 1; int64 b = -1; return a / b;", 0, "Overflow in integer division"},
    {"int64 a = -9223372036854775807 - 1; int64 b = -1; return a % b;", 0, "Overflow in integer division"},
    {"int a = -2147483647 - 1; int b = 1; return a / b;", -2147483648LL, nullptr},
    {"int a = 1; uint s = 33; return a << s;", 2, nullptr},
    {"int a = -16; uint s = 36; return a >> s;", 0x0FFFFFFF, nullptr}, // >> is the logical shift
    {"int a = -16; uint s = 36; return a >>> s;", -1, nullptr},
    {"int64 a = 1; uint s = 65; return a << s;", 2, nullptr},
    {"int64 a = -8; uint s = 1; return a >> s;", 0x7FFFFFFFFFFFFFFCLL, nullptr},
    {"int64 a = -8; uint s = 1; return a >>> s;", -4, nullptr},
    {"int64 a = 0xFFFFFFFF; int64 b = 1; return a + b;", 0x100000000LL, nullptr},
    {"int64 a = 0x100000000; int64 b = 1; return a - b;", 0xFFFFFFFFLL, nullptr},
    {"uint64 a = 1; uint64 b = 2; return a < b ? -1 : (a == b ? 0 : 1);", -1, nullptr},
    {"uint a = 0xFFFFFFFF; uint b = 1; return a > b ? 1 : 0;", 1, nullptr},
    {"int a = int(0xFFFFFFFF); int b = 1; return a > b ? 1 : 0;", 0, nullptr},
    {"uint8 a = 0x80; int b = a; return b;", 128, nullptr},
    {"int8 a = int8(0x80); int b = a; return b;", -128, nullptr},
    {"int16 a = int16(0x8000); int b = a; return b;", -32768, nullptr},
    {"int a = 0x12345; uint8 b = uint8(a); return b;", 0x45, nullptr},
    {"int a = 0x12345; uint16 b = uint16(a); return b;", 0x2345, nullptr},
    {"int64 a = 0x1FFFFFFFF; int b = int(a); return b;", -1, nullptr},
    {"int a = -1; int64 b = a; return b;", -1, nullptr},
    {"uint a = 0xFFFFFFFF; int64 b = a; return b;", 0xFFFFFFFFLL, nullptr},
    {"if (wideBool()) return 1; return 0;", 0, nullptr},
    {"bool b = wideBool(); return b ? 1 : 0;", 0, nullptr},
    {"return wideBool() == false ? 1 : 0;", 1, nullptr},
};

TEST(EdgeCases, IntegerEdgesAsTheInterpreterGivesThem)
{
    asCJITCompiler compiler;
    for (const Edge& edge : edges) {
        const std::string script = std::string("int64 run() { ") + edge.body + " }";
        const BothRuns runs = runBoth(&compiler, script, "int64 run()");
        ASSERT_EQ(runs.interpreted.buildErrors, "") << edge.body;
        EXPECT_EQ(runs.compiled, runs.interpreted) << edge.body;
        if (edge.exception) {
            EXPECT_EQ(runs.interpreted.exception, edge.exception) << edge.body;
            EXPECT_EQ(runs.interpreted.line, 1) << edge.body;
        } else {
            EXPECT_EQ(runs.interpreted.state, asEXECUTION_FINISHED) << edge.body << ": " << runs.interpreted.exception;
            EXPECT_EQ(int64_t(runs.interpreted.returned), edge.result) << edge.body;
        }
    }
}

const char* const endlessLoop = R"(
int64 run() {
    int64 i = 0;
    while (true) { i++; if (i < 0) break; }
    return i;
})";

TEST(EdgeCases, ALineCallbackEndsAnEndlessNativeLoop)
{
    asCJITCompiler compiler;
    RunOptions options;
    options.abortAtCallback = 1000;
    const BothRuns runs = runBoth(&compiler, endlessLoop, "int64 run()", options);
    EXPECT_EQ(runs.interpreted.state, asEXECUTION_ABORTED);
    EXPECT_EQ(runs.compiled, runs.interpreted);
}

// The program's own limit: a deadline checked from the line callback. Under the compiler the loop runs natively,
// and must still come back to the interpreter at its suspension point for the callback to run.
TEST(EdgeCases, ARunLimitEndsAnEndlessLoopUnderTheCompiler)
{
    asCJITCompiler compiler;
    EngineUnderTest engine(&compiler);
    std::string errors;
    ASSERT_TRUE(engine.build(endlessLoop, errors)) << errors;
    asIScriptContext* context = engine.engine()->CreateContext();
    ASSERT_EQ(context->Prepare(engine.engine()->GetModule("test")->GetFunctionByDecl("int64 run()")), 0);
    {
        ScriptRunLimit limit(context, std::chrono::milliseconds(200), noScriptByteLimit, ScriptStopReport::byCaller);
        EXPECT_EQ(context->Execute(), asEXECUTION_ABORTED);
        EXPECT_TRUE(limit.exceeded());
    }
    context->Release();
    const JitCoverage coverage = compiler.coverage();
    EXPECT_GT(coverage.native[asBC_SUSPEND], 0u) << "the loop's suspension point is native code";
}

// The low byte of the value register is a bool's whole value: a test of the low byte must not see bit 8.
TEST(EdgeCases, ANativeBoolWithHighBitsSetIsFalse)
{
    asCJITCompiler compiler;
    const BothRuns runs = runBoth(&compiler, R"(
int64 run() {
    int64 r = 0;
    for (int i = 0; i < 3; i++) { if (wideBool()) r += 1; else r += 10; bool b = wideBool(); if (!b) r += 100; }
    return r;
})", "int64 run()");
    EXPECT_EQ(runs.interpreted.returned & 0xFFFFFFFF, 330u);
    EXPECT_EQ(runs.compiled, runs.interpreted);
}

} // namespace
