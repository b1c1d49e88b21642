// The Sub Systems files ("Game Data/Sub Systems/"): subsystem definitions.
#pragma once
#include <string>

// Reads one file into the definition registry, then completes every definition not completed yet. Every problem is
// one log line (codes S001 to S402) and costs only its line or item. Loader thread, after the effects, the
// technologies and the effectors.
void loadSubSystemsFile(const std::string& path);
