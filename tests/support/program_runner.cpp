// The program under test as a child process: its output kept in files, its end awaited with a deadline.
#include "tests/support/program_runner.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qvtest {

std::string programPath()
{
    return QV_PROGRAM_PATH;
}

std::map<std::string, std::string> homeEnvironment(
    const std::filesystem::path& home, const std::string& display, const std::string& frames)
{
    // The XDG folders are set along with HOME because values inherited from the tester's session
    // would otherwise lead away from `home`. ALSOFT_DRIVERS is only a default here: a test that
    // listens to the program puts its own value over it.
    return {{"HOME", home.string()}, {"XDG_DOCUMENTS_DIR", (home / "Documents").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()}, {"DISPLAY", display}, {"QUORVANE_TEST_FRAMES", frames},
        {"ALSOFT_DRIVERS", "null"}};
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, const std::string& program)
{
    // A folder of its own for each run keeps the output of programs running side by side apart.
    outputFolder = makeTempDir("qvprogram");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    // The child opens these files as its descriptors 1 and 2, so there is no pipe that could fill
    // up and block it, and what it has written can be read while it runs or after it was killed.
    posix_spawn_file_actions_addopen(&actions, 1, (outputFolder / "stdout.txt").c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (outputFolder / "stderr.txt").c_str(), flags, 0644);
    // By convention the first argument is the program's own path; the caller's arguments follow
    // it.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid = spawnChild(argv, mergedEnvironment(environment), &actions, why);
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram()
{
    waitForChild(pid, std::chrono::seconds(0)); // kills it if it still runs; does nothing when it never started
    std::error_code ec;
    std::filesystem::remove_all(outputFolder, ec);
}

bool RunningProgram::signal(int number) const
{
    return signalChild(pid, number);
}

ProgramEnd RunningProgram::wait(std::chrono::seconds limit)
{
    // Covers both a failed start and a second wait; `why` is empty only in the latter case, which
    // picks the message.
    if (pid <= 0) {
        ADD_FAILURE() << "no program to wait for: " << (why.empty() ? "it was already waited for" : why);
        return {};
    }
    const ProgramEnd end = waitForChild(pid, limit);
    // Once the child has been waited for, the system may give its number to another process.
    // Forgetting it here keeps signal() and the destructor from reaching that one.
    pid = -1;
    return end;
}

std::string RunningProgram::output() const
{
    return standardOutput() + standardError();
}

std::string RunningProgram::standardOutput() const
{
    return readFileBytes(outputFolder / "stdout.txt");
}

std::string RunningProgram::standardError() const
{
    return readFileBytes(outputFolder / "stderr.txt");
}

ProgramRun runToExit(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
    const RunOptions& options)
{
    RunningProgram program(arguments, environment, options.program);
    ProgramRun run;
    if (!program.started()) {
        ADD_FAILURE() << "the program did not start: " << program.problem();
        return run;
    }
    run.end = program.wait(options.limit);
    // Read only after the wait, when the program can add nothing more, and before `program` is
    // destroyed, which removes the files.
    run.out = program.standardOutput();
    run.err = program.standardError();
    // The timeout is tested first so that a program killed at the limit is reported as too slow
    // and not as ended by a signal. The exit code is compared only when the program ended by
    // itself.
    if (!run.end.ended)
        ADD_FAILURE() << "still running after " << options.limit.count() << " s (killed)\n" << run.output();
    else if (run.end.signal != 0)
        ADD_FAILURE() << "ended by signal " << run.end.signal << "\n" << run.output();
    else
        EXPECT_EQ(run.end.exitCode, options.expectedExit) << "exit code\n" << run.output();
    return run;
}

}
