// A new game's set-up in the galaxy phase of its session: the clock, the ids and the galaxy from its map script.
#pragma once
#include <string>

// Seeds above this are not kept exactly by the float game setting "SEED".
constexpr float highestSessionSeed = 16777216.f;

// The seed of a session: the game setting "SEED" when it holds a whole seed from 1 to 2^24 - 1; otherwise (missing,
// 0, not a number, out of range) a seed drawn from the system's entropy, which becomes the setting.
unsigned chooseSessionSeed();

// Main thread, after the scripts and data are loaded and before the processing threads start. The calling thread's
// generator starts again from the global seed first, so one seed always makes the same empires and galaxy. False
// when the map script is missing, fails or makes no system: a "Map Error" line and a message say so, and the
// session must not start a game (its empty galaxy goes with the failed session's teardown).
bool setupNewGame(const std::string& mapPath);
