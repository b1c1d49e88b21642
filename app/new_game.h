// A new game's set-up in the galaxy phase of its session: the clock, the ids and the galaxy from its map script.
#pragma once
#include <string>

// Main thread, after the scripts and data are loaded and before the processing threads start. False when the map
// script is missing, fails or makes no system: a "Map Error" line and a message say so, and the session must not
// start a game (its empty galaxy goes with the failed session's teardown).
bool setupNewGame(const std::string& mapPath);
