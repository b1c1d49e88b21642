// Seeded random programs over integers, loops and switches, run interpreted and under the compiler.
#include <gtest/gtest.h>

#include "jit/internal/asCJITCompiler.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/native_rows.h"
#include "tests/jit/program_generator.h"
#include "tests/support/test_thread.h"

namespace {

TEST(RandomPrograms, RunAlikeWithAndWithoutTheCompiler)
{
    asCJITCompiler compiler;
    int built = 0;
    const uint32_t programs = 400;
    for (uint32_t seed = 1; seed <= programs; ++seed) {
        SeededChoices choices(seed);
        const std::string program = generateProgram(choices);
        const BothRuns runs = runBoth(&compiler, program, "int64 run()");
        if (!runs.interpreted.buildErrors.empty()) {
            if (getenv("QV_SHOW_BUILD_ERRORS"))
                ADD_FAILURE() << runs.interpreted.buildErrors << program;
            continue;
        }
        ++built;
        ASSERT_EQ(runs.compiled, runs.interpreted) << "seed " << seed << ":\n" << program;
    }
    // The generator casts every operand, so nearly every program builds; a change that broke them all would
    // otherwise pass unseen.
    EXPECT_GT(built, int(programs) * 9 / 10);
    EXPECT_GT(expectNativeRowsStayedNative(compiler.coverage()), 40) << "the programs used few native rows";
    int floatRowsUsed = 0;
    for (AngelScript::asEBCInstr op : floatRows)
        floatRowsUsed += compiler.coverage().native[op] > 0;
    EXPECT_GT(floatRowsUsed, 30) << "the programs used few floating-point rows";
    EXPECT_GT(compiler.coverage().native[AngelScript::asBC_CALLSYS], 100u) << "the programs called few natives directly";
}

// Both engines of a session compile through one compiler, possibly from two threads, and generated code runs on
// many threads at once: compilations and releases take the compiler's lock, runs take nothing.
TEST(RandomPrograms, TwoThreadsShareOneCompiler)
{
    AngelScript::asPrepareMultithread();
    asCJITCompiler compiler;
    const auto runSeeds = [&compiler](uint32_t first) {
        for (uint32_t seed = first; seed < first + 60; ++seed) {
            SeededChoices choices(seed);
            const BothRuns runs = runBoth(&compiler, generateProgram(choices), "int64 run()");
            EXPECT_EQ(runs.compiled, runs.interpreted) << "seed " << seed;
        }
        AngelScript::asThreadCleanup();
    };
    qvtest::TestThread one([&] { runSeeds(1000); });
    qvtest::TestThread two([&] { runSeeds(2000); });
    one.join();
    two.join();
    EXPECT_TRUE(compiler.pageRanges().empty()) << "every engine released its functions";
}

// The fuzz target's seeds are seeded programs written out as bytes: read back, the bytes choose the same program.
TEST(RandomPrograms, RecordedChoicesReplayTheirProgram)
{
    using Generate = std::string (*)(ProgramChoices&);
    for (Generate generate : {&generateProgram, &generateHandleProgram, &generateCallProgram}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SeededChoices seeded(seed);
            RecordingChoices recording(seeded);
            const std::string program = generate(recording);
            ByteChoices replay(recording.bytes.data(), recording.bytes.size());
            EXPECT_EQ(generate(replay), program) << "seed " << seed;
        }
    }
}

} // namespace
