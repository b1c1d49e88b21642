// The game's own field encodings over a bit stream: compact unsigned integers and counted texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class BitStream;

// An unsigned 32-bit value in 16 or 33 bits: below 0x8000 a 0 bit and the value's 15 bits (so the field reads
// as a 16-bit big-endian number with its top bit clear), else a 1 bit and the 32-bit value. Object UIDs travel
// this way, 0 for no object.
void writeCompactUint(BitStream& stream, uint32_t value);
// False on a short stream, `value` untouched.
bool readCompactUint(BitStream& stream, uint32_t& value);
// The value, 0 on a short stream (which the callers take as "no object").
uint32_t readCompactUint(BitStream& stream);

// An 8-bit count n = min(UTF-16 length, maximum, 255), then, only when n > 0, zero bits to the next byte boundary
// and the first n UTF-16 units, each low byte first.
void writeWideString(BitStream& stream, std::wstring_view text, unsigned maximum = 255);
// Appends the text to `out`. A count of 0 succeeds without aligning. On a short stream it fails, leaves `out`
// unchanged and the read position at the end of the data.
bool readWideString(BitStream& stream, std::wstring& out);

// The same with one byte per unit (a text longer than 255 bytes is cut to its first 255).
void writeNarrowString(BitStream& stream, std::string_view text);
bool readNarrowString(BitStream& stream, std::string& out);
