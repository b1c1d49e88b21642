// The screen loop: after start-up, the main thread runs one screen after another until one ends the program.
#pragma once
#include <string>

#include "app/game_session.h"

// Runs one game session; the screen loop's caller may replace it (tests do).
using SessionRunner = int (*)(const std::string& name);

// Runs screens from `initialScreen` (7 the main menu, 0 quick start, 2 load saveToLoad, 6 the script test)
// until the player quits, a session or editor ends the program, the script test ran or the updater started.
// Returns the program's exit code: the script test's, else 0.
int runScreenLoop(int initialScreen, SessionRunner runSession = runGameSession);
