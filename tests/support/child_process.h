// Child processes of a test: started with a changed environment, waited for with a deadline, never by a bad id.
#pragma once
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

// How a child ended.
struct ProgramEnd {
    bool ended = false; // false: still running when the wait gave up (it was killed then), or not our child
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
};

// The test's own environment with `changes` applied (an empty value removes the variable), as "KEY=value" texts.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes);

// Starts arguments[0] (looked up on PATH) with the environment and file actions (may be null). Returns the child's
// id, or -1 with `why` saying what went wrong; never an id of 0 or less that a later wait or kill could misuse.
pid_t spawnChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
    const posix_spawn_file_actions_t* actions, std::string& why);

// Waits at most `limit` for the child `pid` to end; one still running then is killed (SIGKILL), reaped and reported
// as not ended. Ids of 0 or less are refused (reported as not ended): waitpid would take them for "any child" and
// kill for a whole process group, or every process we may signal.
ProgramEnd waitForChild(pid_t pid, std::chrono::milliseconds limit);

// Sends `signal` to the child `pid`; refuses ids of 0 or less. True when it was sent.
bool signalChild(pid_t pid, int signal);

}
