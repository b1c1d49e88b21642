// Screen 8: starting the external updater (patcher) before the program shuts down.
#pragma once
#include <string>

// Starts `program` (a path, or a name looked up in PATH) with the arguments `workingFolder` and the build
// number, without a shell, so that no text of the setting is ever interpreted as a command line; does not
// wait for it. An empty `program` logs that no updater is configured. False when nothing was started.
bool launchUpdater(const std::string& program, const std::string& workingFolder, int build);
