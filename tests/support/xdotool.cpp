/*
 * Runs xdotool as a child process on a given X display and turns its exit code into a bool.
 * onGameWindow puts a window search before the caller's arguments and passes the whole to
 * runXdotool.
 */
#include "tests/support/xdotool.h"

#include <chrono>

#include "tests/support/child_process.h"

namespace qvtest {

bool runXdotool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string why;
    const pid_t pid = spawnChild(command, mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && waitForChild(pid, std::chrono::seconds(30)).exitCode == 0;
}

bool onGameWindow(const std::vector<std::string>& arguments, const std::string& display)
{
    // xdotool takes the name as a regular expression, so the anchors keep out windows whose titles
    // merely contain it.
    std::vector<std::string> command = {"search", "--name", "^Quorvane$"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runXdotool(command, display);
}

}
