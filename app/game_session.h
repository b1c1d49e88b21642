// One game session: loading, the frame loop and the teardown of a game.
#pragma once
#include <string>

// Runs a game of a map (a new game) or of a save (a name ending in ".qvs") and returns the next screen: 7 for
// the main menu, 3 to quit. Main thread.
int runGameSession(const std::string& name);
