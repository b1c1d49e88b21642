// The bit stream: bit packing, the byte-order rule, the compressed forms, and the per-thread scratch stream.
#include "foundation/bit_stream.h"

#include <algorithm>
#include <cmath>

#include "foundation/thread_data.h"

namespace {
// Below this length a vector travels as its length alone and reads back as the zero vector.
constexpr float vectorEpsilon = 0.00001f;
constexpr float unitScale = 32767.5f; // maps a unit component in [-1, 1] onto 0 to 65535
}

BitStream::BitStream() = default;

BitStream::BitStream(const unsigned char* data, size_t byteCount, bool copyData)
    : writeOffset(byteCount * 8)
{
    if (copyData || byteCount == 0)
        owned.assign(data, data + byteCount);
    else
        view = data, viewBytes = byteCount;
}

void BitStream::Reset()
{
    view = nullptr;
    viewBytes = 0;
    owned.clear();
    writeOffset = 0;
    readOffset = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Bit packing

// Makes room for `count` more bits at the write position and returns the bytes. A stream over received bytes
// copies them first: writing must never touch a packet that someone else owns.
unsigned char* BitStream::reserveBits(size_t count)
{
    if (view) {
        owned.assign(view, view + viewBytes);
        view = nullptr;
        viewBytes = 0;
    }
    const size_t bytesNeeded = (writeOffset + count + 7) / 8;
    if (owned.size() < bytesNeeded)
        owned.resize(bytesNeeded, 0);
    return owned.data();
}

// Each pass fills what is left of the current byte. Bits are set exactly (not ORed in), so a writer that moved
// back with SetWriteOffset overwrites a field cleanly.
void BitStream::putBits(uint64_t value, unsigned count)
{
    unsigned char* bytes = reserveBits(count);
    while (count > 0) {
        const unsigned room = 8 - unsigned(writeOffset & 7);
        const unsigned n = std::min(room, count);
        const unsigned shift = room - n;
        const unsigned mask = ((1u << n) - 1) << shift;
        const unsigned chunk = unsigned(value >> (count - n)) & ((1u << n) - 1);
        unsigned char& b = bytes[writeOffset >> 3];
        b = (unsigned char)((b & ~mask) | (chunk << shift));
        writeOffset += n;
        count -= n;
    }
}

// The caller has checked that `count` bits remain.
uint64_t BitStream::takeBits(unsigned count)
{
    const unsigned char* bytes = GetData();
    uint64_t v = 0;
    while (count > 0) {
        const unsigned left = 8 - unsigned(readOffset & 7);
        const unsigned n = std::min(left, count);
        const unsigned chunk = (bytes[readOffset >> 3] >> (left - n)) & ((1u << n) - 1);
        v = (v << n) | chunk;
        readOffset += n;
        count -= n;
    }
    return v;
}

bool BitStream::failRead()
{
    readOffset = writeOffset;
    return false;
}

bool BitStream::readBitsRaw(uint64_t& out, unsigned count)
{
    if (!hasBits(count))
        return failRead();
    out = takeBits(count);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Bits and bytes

void BitStream::Write0() { putBits(0, 1); }
void BitStream::Write1() { putBits(1, 1); }
void BitStream::WriteBit(bool on) { putBits(on ? 1 : 0, 1); }

void BitStream::WriteBits(uint64_t value, unsigned count)
{
    assert(count <= 64);
    putBits(value, std::min(count, 64u));
}

bool BitStream::ReadBit()
{
    uint64_t v = 0;
    return readBitsRaw(v, 1) && v != 0;
}

void BitStream::Write(const void* bytes, size_t count)
{
    const auto* src = static_cast<const unsigned char*>(bytes);
    if ((writeOffset & 7) == 0 && count > 0) {
        unsigned char* dst = reserveBits(count * 8);
        std::memcpy(dst + writeOffset / 8, src, count);
        writeOffset += count * 8;
        return;
    }
    for (size_t i = 0; i < count; ++i)
        putBits(src[i], 8);
}

bool BitStream::Read(void* bytes, size_t count)
{
    if (count > GetNumberOfUnreadBits() / 8)
        return failRead();
    auto* dst = static_cast<unsigned char*>(bytes);
    if ((readOffset & 7) == 0 && count > 0) {
        std::memcpy(dst, GetData() + readOffset / 8, count);
        readOffset += count * 8;
        return true;
    }
    for (size_t i = 0; i < count; ++i)
        dst[i] = (unsigned char)takeBits(8);
    return true;
}

void BitStream::WriteReversed(const void* bytes, size_t count)
{
    const auto* src = static_cast<const unsigned char*>(bytes);
    for (size_t i = count; i > 0; --i)
        putBits(src[i - 1], 8);
}

bool BitStream::ReadReversed(void* bytes, size_t count)
{
    if (count > GetNumberOfUnreadBits() / 8)
        return failRead();
    auto* dst = static_cast<unsigned char*>(bytes);
    for (size_t i = count; i > 0; --i)
        dst[i - 1] = (unsigned char)takeBits(8);
    return true;
}

void BitStream::Write(const irr::core::vector3df& v)
{
    const float xyz[3] = {v.X, v.Y, v.Z};
    WriteReversed(xyz, sizeof(xyz));
}

bool BitStream::Read(irr::core::vector3df& v)
{
    float xyz[3];
    if (!ReadReversed(xyz, sizeof(xyz)))
        return false;
    v.set(xyz[0], xyz[1], xyz[2]);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Alignment and positions. Alignment counts from the first bit of the stream, the top bit of the message id.

void BitStream::AlignWriteToByteBoundary()
{
    if (const unsigned used = unsigned(writeOffset & 7))
        putBits(0, 8 - used);
}

void BitStream::AlignReadToByteBoundary() { readOffset = (readOffset + 7) & ~size_t(7); }

void BitStream::WriteAlignedBytes(const void* bytes, size_t count)
{
    AlignWriteToByteBoundary();
    Write(bytes, count);
}

void BitStream::SetWriteOffset(size_t bits)
{
    if (bits > writeOffset)
        reserveBits(bits - writeOffset);
    writeOffset = bits;
}

void BitStream::SetReadOffset(size_t bits) { readOffset = std::min(bits, writeOffset); }

// ---------------------------------------------------------------------------------------------------------------
// Compressed unsigned 32-bit: the value's bytes in network order, B0 (most significant) to B3, are tested from
// the last one backwards. Each zero byte among B3, B2, B1 costs one 1 bit; the first non-zero one ends the form
// with a 0 bit and the bytes B0 up to it. When only B0 is left, a 1 bit and its low nibble stand for a B0 below
// 16, else a 0 bit and B0. Zero is thus 8 bits, but 5 is 33: the trailing bytes are the ones tested.

void BitStream::WriteCompressed(uint32_t value)
{
    const unsigned char b[4] = {(unsigned char)(value >> 24), (unsigned char)(value >> 16),
                                (unsigned char)(value >> 8), (unsigned char)value};
    for (size_t i = 3; i > 0; --i) {
        if (b[i] == 0) {
            Write1();
            continue;
        }
        Write0();
        Write(b, i + 1);
        return;
    }
    if ((b[0] & 0xF0) == 0) {
        Write1();
        WriteBits(b[0], 4);
    } else {
        Write0();
        WriteBits(b[0], 8);
    }
}

bool BitStream::ReadCompressed(uint32_t& value)
{
    unsigned char b[4] = {};
    uint8_t flag = 0;
    for (size_t i = 3; i > 0; --i) {
        if (!ReadBits(flag, 1))
            return false;
        if (flag == 0) {
            if (!Read(b, i + 1))
                return false;
            value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
            return true;
        }
    }
    if (!ReadBits(flag, 1) || !ReadBits(b[0], flag ? 4 : 8))
        return false;
    value = uint32_t(b[0]) << 24;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Vectors

void BitStream::WriteVector(const irr::core::vector3df& v)
{
    // The length in double first: squares of large finite components must not overflow to infinity.
    const double x = v.X, y = v.Y, z = v.Z;
    const float length = float(std::sqrt(x * x + y * y + z * z));
    Write(length);
    if (!(length > vectorEpsilon))
        return;
    for (const float c : {v.X, v.Y, v.Z}) {
        // An infinite component gives inf / inf: send it as 0 rather than convert a NaN to an integer.
        const float ratio = c / length;
        const float unit = std::isnan(ratio) ? 0.f : std::clamp(ratio, -1.f, 1.f);
        Write(uint16_t((unit + 1.f) * unitScale));
    }
}

bool BitStream::ReadVector(irr::core::vector3df& v)
{
    float length = 0;
    if (!Read(length))
        return false;
    if (!(length > vectorEpsilon)) {
        v.set(0, 0, 0);
        return true;
    }
    uint16_t u[3];
    if (!Read(u[0]) || !Read(u[1]) || !Read(u[2]))
        return false;
    v.set((u[0] / unitScale - 1.f) * length, (u[1] / unitScale - 1.f) * length, (u[2] / unitScale - 1.f) * length);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Streams on the heap and the scratch stream

BitStream* newBitStream() { return new BitStream; }

void deleteBitStream(BitStream* stream) { delete stream; }

BitStream& scratchBitStream()
{
    ThreadData& d = threadData();
    if (!d.scratchStream)
        d.scratchStream = newBitStream();
    return *d.scratchStream;
}
