// Starting the real program (and an X server for it) from end-to-end tests.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

// The path of the program under test.
std::string programPath();

// The environment of a run with `home` as its home and documents folder, no sound card, the display (none when
// empty) and the test-frames count (none when empty).
std::map<std::string, std::string> homeEnvironment(
    const std::filesystem::path& home, const std::string& display = "", const std::string& frames = "");

// How a program run ended.
struct ProgramEnd {
    bool ended = false; // false: still running when the wait gave up (it was killed then)
    int exitCode = -1; // when it exited
    int signal = 0; // when a signal ended it
};

// The program (`program`, by default the one under test) started with the test's environment plus `environment`
// (an empty value removes the variable); its standard output and error go to files that failure messages show.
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
    pid_t id() const { return pid; }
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

// A private X server (Xvfb) on a free display, stopped when this goes.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server could not be started; `problem` says why.
    const std::string& display() const { return name; }
    const std::string& problem() const { return why; }

    struct Window {
        unsigned long id = 0;
        int width = 0, height = 0;
    };
    // Waits (at most `limit`) for a top-level window with the title; id 0 when none came.
    Window waitForWindow(const std::string& title, std::chrono::seconds limit) const;
    // Asks the window to close, as a window manager's close button does.
    void closeWindow(const Window& window) const;

private:
    pid_t pid = -1;
    std::string name;
    std::string why;
};

}
