// Message 131: the host hands a remote player an entry of its empire's message log.
#pragma once
#include <cstdint>
#include <string_view>

class BitStream;
class empire;

constexpr unsigned char logMessageId = 131;
constexpr int logMessageChannel = 0;

// Id, text and category as counted UTF-16 texts cut to 100 units, then priority and time as int32.
void writeLogMessage(BitStream& stream, std::wstring_view text, std::wstring_view category, int32_t priority,
                     int32_t time);
// The client's reader, the stream positioned after the id: the entry joins the log of the empire this client's
// player plays. False (nothing added) for a message cut short or a client without an empire.
bool readLogMessage(BitStream& stream, empire*);
