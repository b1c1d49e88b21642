// The game's console commands: the table of all of them and the general commands' state.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace audio {
class IMusicBox;
}

// The number of rows in the command table; the table does not compile with any other number of rows, so a command
// added or dropped must move this too (and the tests that name commands by place).
constexpr std::size_t consoleCommandCount = 66;

// Registers the commands in their fixed order. Main thread, once at start-up, after initConsole.
void registerConsoleCommands();
// The names in registration order.
const std::vector<std::wstring>& consoleCommandOrder();

// The music box the music commands drive; null restores the program's.
void setConsoleMusicBox(audio::IMusicBox* box);
