// The end-to-end runner's own failure paths: a program that cannot start fails the test at once and signals nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/app/program_runner.h"

using namespace std::chrono_literals;

namespace {

TEST(ProgramRunner, AMissingProgramFailsAtOnceWithTheReason)
{
    const auto start = std::chrono::steady_clock::now();
    {
        qvtest::RunningProgram program({}, {}, "/nonexistent/quorvane-missing");
        EXPECT_FALSE(program.started());
        EXPECT_LE(program.id(), 0);
        EXPECT_NE(program.problem().find("quorvane-missing"), std::string::npos) << program.problem();
        qvtest::ProgramEnd end;
        EXPECT_NONFATAL_FAILURE(end = program.wait(60s), "No such file or directory");
        EXPECT_FALSE(end.ended);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the wait must not poll other children";
}

}
