// Message 130: a network client tells the server that its player changed one of the empire's settings.
#pragma once
#include <cstddef>
#include <string_view>

class BitStream;
class empire;

// An empire keeps at most this many named settings; a new name past them is refused with an error line (a setting
// the empire has always changes). The game's own scripts and windows use a handful, but a network client names
// settings freely (message 130): without a bound a hostile client could grow the host's memory, and every save,
// without end, each name being interned into the save's string table, and a save keeps at most 65535 settings per
// empire.
constexpr size_t mostEmpireSettings = 1024;

// The message id.
constexpr unsigned char settingMessageId = 130;
// The channel it is ordered on.
constexpr int settingMessageChannel = 6;

// Id, the name as a counted UTF-16 text (cut to 255 units), the value as a float.
void writeSettingMessage(BitStream& stream, std::wstring_view name, float value);
// The server's handling, the stream positioned after the id. The message names no empire: the setting is the
// sender's own empire's, so `senderEmpire` is the empire the network layer knows the sending player by. False
// (nothing changed) for a sender without a listed empire or a message cut short.
bool applySettingMessage(BitStream& stream, empire* senderEmpire);
