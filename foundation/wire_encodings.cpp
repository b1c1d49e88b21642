// Compact unsigned integers and counted texts on the wire.
#include "foundation/wire_encodings.h"

#include <algorithm>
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

void writeWideString(BitStream& stream, std::wstring_view text, unsigned maximum)
{
    const std::u16string units = toUtf16(text);
    const size_t count = std::min({units.size(), size_t(maximum), maxCount});
    std::vector<unsigned char> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = (unsigned char)(units[i] & 0xFF);
        bytes[2 * i + 1] = (unsigned char)(units[i] >> 8);
    }
    writeCountedBytes(stream, bytes.data(), count, 2);
}

bool readWideString(BitStream& stream, std::wstring& out)
{
    std::vector<unsigned char> bytes;
    if (!readCountedBytes(stream, 2, bytes))
        return false;
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    out += fromUtf16(units);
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
