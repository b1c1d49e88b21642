// The game's console commands: the table of all 66 and the general commands' state.
#pragma once
#include <string>
#include <vector>

namespace audio {
class IMusicBox;
}

// Registers the 66 commands in their fixed order. Main thread, once at start-up, after initConsole.
void registerConsoleCommands();
// The 66 names in registration order.
const std::vector<std::wstring>& consoleCommandOrder();

// Set by "sv_cheats"; the cheat commands refuse to work while it is false. Main thread.
extern bool cheatsEnabled;

// The music box the music commands drive; null restores the program's.
void setConsoleMusicBox(audio::IMusicBox* box);
