// The game's own field encodings over a bit stream: compact unsigned integers, counted texts, quantised floats,
// 16-bit decimals and the text hash.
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

// A float over [low, high] in 16 bits: 0 at or below low, 65535 at or above high, otherwise the truncated
// (value - low) / (high - low) x 65535, the ratio rounded to single precision first. The bounds are not sent.
void writeQuantU16(BitStream& stream, float value, float low, float high);
// low + (high - low) x q / 65535; `low` on a short stream.
float readQuantU16(BitStream& stream, float low, float high);
// The same in 8 bits, with 255 in place of 65535.
void writeQuantU8(BitStream& stream, float value, float low, float high);
float readQuantU8(BitStream& stream, float low, float high);

// A signed float of magnitude up to `maximum`: a 0 bit for zero; else a 1 bit, a sign bit (1 above 0) and the
// magnitude as writeQuantU16 over [0, maximum].
void writeSignedQuantFloat(BitStream& stream, float value, float maximum);
// 0 on a short stream.
float readSignedQuantFloat(BitStream& stream, float maximum);

// A non-negative amount with three significant digits in 16 bits: the three truncated digits from the most
// significant in the upper nibbles, `power` (floor of log10 of the value, 0 to 15) in the low one; 0x999F above
// 10^15. The caller sends 0 for values below 1 (a negative power).
uint16_t encodeDecimal16(double value, double power);
// What the digits and the power give (mantissa x 10^(power - 2)); 0 on a short stream.
double decodeDecimal16(BitStream& stream);

// The protocol's hash of a text: h = rotl(h, 8) + unit over the UTF-16 units, then h to the power
// floor(length / 3) + 1, all in 32-bit wrapping arithmetic.
uint32_t wideStringHash(std::wstring_view text);
