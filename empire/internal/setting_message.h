// Message 130: a network client tells the server that its player changed one of the empire's settings.
#pragma once
#include <cstddef>

class BitStream;
class empire;

// An empire keeps at most this many named settings; a new name past them is refused with an error line (a setting
// the empire has always changes). The game's own scripts and windows use a handful, but a network client names
// settings freely (message 130): without a bound a hostile client could grow the host's memory, and every save,
// without end, each name being interned into the save's string table, and a save keeps at most 65535 settings per
// empire.
constexpr size_t mostEmpireSettings = 1024;

// The host's reader, the stream positioned after the id: makes the `EmpireSettingCommand` for the sender's own
// empire (the message names none). False (nothing changed, logged) for a sender without a listed empire, a
// message cut short, or a setting the lobby owns ("Cheats", "Difficulty", "Personality"): those a client never
// sets, though the host's own player and scripts do.
bool readSettingMessage(BitStream& stream, empire* senderEmpire);
