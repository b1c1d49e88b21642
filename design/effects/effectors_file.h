// The Effectors files ("Game Data/Effectors/"): effector definitions.
#pragma once
#include <string>

// Reads one file and registers its definitions; every problem is one log line and costs only its line or part.
// Loader thread, after the effects are loaded and the server scripts built.
void loadEffectorsFile(const std::string& path);
