// The technology files ("Game Data/Technologies/*.txt"): technology descriptors with their links and level events.
#pragma once
#include <string>

// Reads one file into the technology registry; every problem is one log line and costs only its line. A file that
// cannot be read loads nothing, silently. Loader thread, after the effects and before the effectors.
void loadTechnologies(const std::string& path);

// After the last file: one error line for each link read since the last check whose target no technology has (the
// link stays a dead end, as at run time). Loader thread.
void checkTechnologyLinks();
