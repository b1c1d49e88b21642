// The end-to-end runner's own failure paths: a program that cannot start fails the test at once and signals nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/support/program_runner.h"

using namespace std::chrono_literals;

namespace {

const char* const missingProgram = "/nonexistent/quorvane-missing";

TEST(ProgramRunner, AMissingProgramFailsAtOnceWithTheReason)
{
    const auto start = std::chrono::steady_clock::now();
    {
        qvtest::RunningProgram program({}, {}, missingProgram);
        EXPECT_FALSE(program.started());
        EXPECT_NE(program.problem().find("quorvane-missing"), std::string::npos) << program.problem();
        EXPECT_FALSE(program.signal(SIGTERM)) << "nothing to signal";
        qvtest::ProgramEnd end;
        EXPECT_NONFATAL_FAILURE(end = program.wait(60s), "No such file or directory");
        EXPECT_FALSE(end.ended);

        qvtest::ProgramRun run;
        EXPECT_NONFATAL_FAILURE(run = qvtest::runToExit({}, {}, {.program = missingProgram}),
            "the program did not start: cannot start /nonexistent/quorvane-missing");
        EXPECT_FALSE(run.end.ended);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the wait must not poll other children";
}

// Each case is a way a run can go wrong; the runner names it and the program's output in the failure.
TEST(ProgramRunner, ARunThatDoesNotEndAsExpectedFailsWithItsOutput)
{
    struct Case {
        const char* script;
        qvtest::RunOptions options;
        const char* failure;
    };
    const Case cases[] = {
        {"echo said; exit 3", {.program = "/bin/sh"}, "said"},
        {"echo hung; exec sleep 60", {.program = "/bin/sh", .limit = 1s}, "still running after 1 s"},
        {"echo crashed; kill -SEGV $$", {.program = "/bin/sh"}, "ended by signal 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_NONFATAL_FAILURE(qvtest::runToExit({"-c", c.script}, {}, c.options), c.failure);
    }
    const qvtest::ProgramRun run = qvtest::runToExit({"-c", "echo fine; exit 3"}, {}, {3, "/bin/sh"});
    EXPECT_EQ(run.out, "fine\n");
}

}
