// Child processes of a test: the one place in the tests that spawns, waits for and signals processes.
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

// Starts child processes and collects how they ended. spawnChild turns texts into the
// null-terminated arrays posix_spawnp wants; waitForChild then polls until the child ends or the
// limit passes, and in the latter case kills it. A child is collected once: after that its id may
// belong to another process, so it must not be waited for or signalled again.
extern char** environ;

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

// The result points into texts, which must stay alive and unchanged while it is used; the closing
// null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Reaps `pid` without blocking: 1 when it ended (`status` set), 0 while it runs, -1 when it is not our child.
int reap(pid_t pid, int& status)
{
    for (;;) {
        const pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid)
            return 1;
        if (result == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

void killAndReap(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught, so this blocking wait ends; without it the child would stay a
    // zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

ProgramEnd endFrom(int status)
{
    ProgramEnd end;
    end.ended = true;
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

}

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Splits at the first equals sign, so A=b=c gives key A and value b=c.
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [key, value] : changes) {
        if (value.empty())
            merged.erase(key);
        else
            merged[key] = value;
    }
    std::vector<std::string> result;
    for (const auto& [key, value] : merged)
        result.push_back(key + "=" + value);
    return result;
}

pid_t spawnChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
    const posix_spawn_file_actions_t* actions, std::string& why)
{
    if (arguments.empty() || arguments[0].empty()) {
        why = "no program to start";
        return -1;
    }
    std::vector<std::string> argumentTexts = arguments, environmentTexts = environment;
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);
    pid_t child = -1;
    // posix_spawnp returns the error number instead of setting errno.
    if (const int error = posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp.data())) {
        why = "cannot start " + arguments[0] + ": " + std::strerror(error);
        return -1;
    }
    if (child <= 0) {
        why = "cannot start " + arguments[0] + ": no process id";
        return -1;
    }
    return child;
}

ProgramEnd waitForChild(pid_t pid, std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return {};
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
        // Looked at before the deadline, so a child that ended during the last sleep still counts
        // as ended, and a limit of 0 still gets one look.
        const int state = reap(pid, status);
        if (state > 0)
            return endFrom(status);
        if (state < 0)
            return {}; // someone else reaped it: how it ended is unknown, and never taken for a success
        if (Clock::now() >= deadline) {
            killAndReap(pid);
            return {};
        }
        // A limit of 50 ms is checked at about 0, 20, 40 and 60 ms, so the kill can come about one
        // step late.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool signalChild(pid_t pid, int signal)
{
    return pid > 0 && kill(pid, signal) == 0;
}

}
