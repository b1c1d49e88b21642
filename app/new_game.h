// A new game's set-up in the galaxy phase of its session: the clock, the ids and the galaxy from its map script.
#pragma once
#include <string>

// Main thread, after the scripts and data are loaded and before the processing threads start. A map script that
// cannot run leaves a one-system galaxy and tells the player.
void setupNewGame(const std::string& mapPath);
