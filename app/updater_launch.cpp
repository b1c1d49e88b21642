// The updater is started as a program with an argument list; the setting never reaches a shell.
#include "app/internal/updater_launch.h"

#include <spawn.h>

#include <cstring>

#include "foundation/log.h"

// Starts the patcher as a separate process and returns without waiting for it, so true means only
// that it was started. Its arguments are the program name, the folder and the build number, in
// that order.
extern char** environ;

bool launchUpdater(const std::string& program, const std::string& workingFolder, int build)
{
    if (program.empty()) {
        logPrint("No patcher is configured (sPatcher in the General section of config.cfg)\n");
        return false;
    }
    std::string buildArgument = std::to_string(build);
    std::string programArgument = program;
    std::string folderArgument = workingFolder;
    char* arguments[] = {programArgument.data(), folderArgument.data(), buildArgument.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno; a name without a slash is looked up in
    // PATH.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error != 0) {
        logError("Could not start the patcher '%s': %s\n", program.c_str(), std::strerror(error));
        return false;
    }
    logPrint("Started the patcher '%s'\n", program.c_str());
    return true;
}
