// Starting the real program from end-to-end tests: one run to its end, or a running program a test talks to.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace qvtest {

// The path of the program under test.
std::string programPath();

// The environment of a run with `home` as its home and documents folder, no sound card, the display (none when
// empty) and the test-frames count (none when empty).
std::map<std::string, std::string> homeEnvironment(
    const std::filesystem::path& home, const std::string& display = "", const std::string& frames = "");

// The program (`program`, by default the one under test) started with the test's environment plus `environment`
// (an empty value removes the variable); its standard output and error go to files that failure messages show.
// Destroying it kills the program if it still runs.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
        const std::string& program = programPath());
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid > 0; }
    // Why the start failed; empty when it started.
    const std::string& problem() const { return why; }
    // Sends a signal to the program while it runs; false when it is not running (never started, or waited for).
    bool signal(int number) const;
    // Waits at most `limit`; a program still running then is killed and reported as not ended. A program that
    // never started fails the test at once, with the reason.
    ProgramEnd wait(std::chrono::seconds limit);
    // What the program printed to its standard output, then what it printed to its standard error.
    std::string output() const;
    std::string standardOutput() const;
    std::string standardError() const;

private:
    pid_t pid = -1; // -1 once waited for, or when the start failed; never passed to waitpid or kill then
    std::string why;
    std::filesystem::path outputFolder;
};

// How one run to the end went.
struct ProgramRun {
    ProgramEnd end;
    std::string out, err; // standard output and standard error
    std::string output() const { return out + err; }
};

struct RunOptions {
    int expectedExit = 0; // the exit code the test wants
    std::string program = programPath();
    std::chrono::seconds limit{120};
};

// Runs the program to its end. The test fails (not fatally, with the program's output) unless the program started,
// ended within the limit and exited with the expected code; a program that cannot start fails at once.
ProgramRun runToExit(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
    const RunOptions& options = {});

}
