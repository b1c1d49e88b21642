// Compact unsigned integers, counted texts, quantised floats, 16-bit decimals and the text hash on the wire.
#include "foundation/wire_encodings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/text_convert.h"

namespace {
constexpr uint32_t compactLimit = 0x8000; // values below fit the 16-bit form
constexpr size_t maxCount = 255;          // a count is one byte

// Shared by both texts: the count byte, then (when it is not 0) the aligned units. The count is at most 255, and
// the units are checked against the bits left before anything is allocated for them.
bool readCountedBytes(BitStream& stream, size_t unitBytes, std::vector<unsigned char>& bytes)
{
    uint8_t count = 0;
    if (!stream.ReadBits(count, 8))
        return false;
    bytes.clear();
    if (count == 0)
        return true;
    stream.AlignReadToByteBoundary();
    const size_t size = size_t(count) * unitBytes;
    if (stream.GetNumberOfUnreadBits() / 8 < size) {
        stream.SetReadOffset(stream.GetNumberOfBitsUsed());
        return false;
    }
    bytes.resize(size);
    return stream.Read(bytes.data(), size);
}

void writeCountedBytes(BitStream& stream, const void* bytes, size_t count, size_t unitBytes)
{
    stream.WriteBits(count, 8);
    if (count > 0)
        stream.WriteAlignedBytes(bytes, count * unitBytes);
}
}

void writeCompactUint(BitStream& stream, uint32_t value)
{
    if (value < compactLimit) {
        stream.WriteBits(value, 16);
        return;
    }
    stream.Write1();
    stream.Write(value);
}

bool readCompactUint(BitStream& stream, uint32_t& value)
{
    uint8_t wide = 0;
    if (!stream.ReadBits(wide, 1))
        return false;
    if (wide)
        return stream.Read(value);
    uint16_t low = 0;
    if (!stream.ReadBits(low, 15))
        return false;
    value = low;
    return true;
}

uint32_t readCompactUint(BitStream& stream)
{
    uint32_t value = 0;
    readCompactUint(stream, value);
    return value;
}

namespace {

// One character as UTF-16: one unit, or a surrogate pair above U+FFFF; a code point beyond Unicode as U+FFFD.
unsigned toUnits(wchar_t w, char16_t (&units)[2])
{
    uint32_t cp = uint32_t(w);
    if (cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x10000) {
        units[0] = char16_t(cp);
        return 1;
    }
    cp -= 0x10000;
    units[0] = char16_t(0xD800 | (cp >> 10));
    units[1] = char16_t(0xDC00 | (cp & 0x3FF));
    return 2;
}

size_t countUnits(std::wstring_view text, size_t limit)
{
    size_t count = 0;
    char16_t units[2];
    for (size_t i = 0; i < text.size() && count < limit; ++i)
        count += toUnits(text[i], units);
    return std::min(count, limit);
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

// Unit by unit into the stream: per-record writers call this, and it allocates nothing.
void writeWideString(BitStream& stream, std::wstring_view text, unsigned maximum)
{
    const size_t count = countUnits(text, std::min(size_t(maximum), maxCount));
    stream.WriteBits(count, 8);
    if (count == 0)
        return;
    stream.AlignWriteToByteBoundary();
    size_t written = 0;
    char16_t units[2];
    for (size_t i = 0; written < count; ++i)
        for (unsigned k = 0, n = toUnits(text[i], units); k < n && written < count; ++k, ++written) {
            stream.WriteBits(units[k] & 0xFF, 8);
            stream.WriteBits(units[k] >> 8, 8);
        }
}

// Decoded straight into `out`: nothing is allocated when it has room. A surrogate pair becomes one character, a
// lone surrogate stays as it came.
bool readWideString(BitStream& stream, std::wstring& out)
{
    uint8_t count = 0;
    if (!stream.ReadBits(count, 8))
        return false;
    if (count == 0)
        return true;
    stream.AlignReadToByteBoundary();
    if (stream.GetNumberOfUnreadBits() / 16 < count) {
        stream.SetReadOffset(stream.GetNumberOfBitsUsed());
        return false;
    }
    out.reserve(out.size() + count);
    char16_t high = 0; // a high surrogate waiting for its pair
    for (unsigned i = 0; i < count; ++i) {
        uint8_t low = 0, top = 0;
        stream.ReadBits(low, 8);
        stream.ReadBits(top, 8);
        const char16_t u = char16_t(low | (top << 8));
        if (high && isLowSurrogate(u)) {
            out += wchar_t(0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(u) - 0xDC00));
            high = 0;
            continue;
        }
        if (high)
            out += wchar_t(high);
        high = isHighSurrogate(u) ? u : 0;
        if (!high)
            out += wchar_t(u);
    }
    if (high)
        out += wchar_t(high);
    return true;
}

void writeNarrowString(BitStream& stream, std::string_view text)
{
    writeCountedBytes(stream, text.data(), std::min(text.size(), maxCount), 1);
}

bool readNarrowString(BitStream& stream, std::string& out)
{
    std::vector<unsigned char> bytes;
    if (!readCountedBytes(stream, 1, bytes))
        return false;
    out.append(bytes.begin(), bytes.end());
    return true;
}

namespace {

// The quantised step count of a value over [low, high] with `steps` the top value.
uint32_t quantise(float value, float low, float high, uint32_t steps)
{
    if (value <= low)
        return 0;
    if (value >= high)
        return steps;
    const float ratio = float((double(value) - low) / (double(high) - low));
    return uint32_t(double(ratio) * steps);
}

float unquantise(uint32_t q, float low, float high, uint32_t steps)
{
    return float(double(low) + (double(high) - low) * (double(q) / steps));
}

// 10^n by repeated squaring, as both peers compute it.
double powerOfTen(int n)
{
    double result = 1, base = 10;
    for (unsigned e = unsigned(n < 0 ? -n : n); e; e >>= 1) {
        if (e & 1)
            result *= base;
        base *= base;
    }
    return n < 0 ? 1 / result : result;
}

} // namespace

void writeQuantU16(BitStream& stream, float value, float low, float high)
{
    stream.Write(uint16_t(quantise(value, low, high, 65535)));
}

float readQuantU16(BitStream& stream, float low, float high)
{
    uint16_t q = 0;
    stream.Read(q);
    return unquantise(q, low, high, 65535);
}

void writeQuantU8(BitStream& stream, float value, float low, float high)
{
    stream.WriteBits(quantise(value, low, high, 255), 8);
}

float readQuantU8(BitStream& stream, float low, float high)
{
    uint8_t q = 0;
    stream.ReadBits(q, 8);
    return unquantise(q, low, high, 255);
}

void writeSignedQuantFloat(BitStream& stream, float value, float maximum)
{
    if (value == 0) {
        stream.Write0();
        return;
    }
    stream.Write1();
    if (value > 0)
        stream.Write1();
    else
        stream.Write0();
    writeQuantU16(stream, value < 0 ? -value : value, 0, maximum);
}

float readSignedQuantFloat(BitStream& stream, float maximum)
{
    uint8_t present = 0, positive = 0;
    uint16_t q = 0;
    if (!stream.ReadBits(present, 1) || !present || !stream.ReadBits(positive, 1) || !stream.Read(q))
        return 0;
    const float magnitude = float(double(q) / 65535 * maximum);
    return positive ? magnitude : -magnitude;
}

uint16_t encodeDecimal16(double value, double power)
{
    if (power > 15)
        return 0x999F;
    // The three digits as one whole number, cut rather than rounded; the nudge keeps a value that is exactly
    // three digits (1, 2.5, 100) from losing its last one to the division's rounding (1 must not travel as 0.99).
    const double scaled = value / powerOfTen(int(power) - 2);
    const unsigned mantissa = scaled > 0 ? unsigned(std::min(std::floor(scaled * (1 + 1e-12)), 999.0)) : 0u;
    return uint16_t(((mantissa / 100) << 12) + ((mantissa / 10 % 10) << 8) + ((mantissa % 10) << 4) +
                    unsigned(power));
}

double decodeDecimal16(BitStream& stream)
{
    uint16_t v = 0;
    if (!stream.Read(v))
        return 0;
    const double mantissa = (v >> 12) * 100 + ((v >> 8) & 15) * 10 + ((v >> 4) & 15);
    return mantissa * powerOfTen(int(v & 15) - 2);
}

uint32_t wideStringHash(std::wstring_view text)
{
    const std::u16string units = toUtf16(text);
    uint32_t h = 0;
    for (char16_t u : units)
        h = ((h << 8) | (h >> 24)) + u;
    uint32_t result = h;
    for (size_t n = units.size() / 3; n > 0; --n)
        result *= h;
    return result;
}
