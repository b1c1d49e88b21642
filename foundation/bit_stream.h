// The bit stream every network message is written into and read from.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include <irrlicht/vector3d.h>

// A growable run of bits. Bits go in most significant first, so the first bit of a message is the top bit of
// its first byte. Multi-byte values travel in network byte order (big-endian): `Write` reverses a value's whole
// byte image as one block on this little-endian machine, which for a record of several fields (a 12-byte
// vector, a 40-byte orbit block) also reverses the order of its fields.
//
// Streams are filled from network bytes, so every read is bounded: a read that finds too few bits returns false,
// leaves its target untouched and moves the read position to the end of the data, so that every later read of
// the same message fails too instead of decoding the remains of a cut field.
//
// Not shared between threads: each thread writes into its own scratch stream or a stream of its own.
class BitStream {
public:
    // An empty stream for sending.
    BitStream();
    // A stream over received bytes, all of them readable. Without `copyData` it only points at `data`, which
    // must outlive it (the packet it came in); the first write then copies them.
    BitStream(const unsigned char* data, size_t byteCount, bool copyData);
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    // Empties the stream for reuse (both positions back to 0); keeps the storage.
    void Reset();

    // --- Writing: everything appends at the write position, with no padding unless the name says aligned.
    void Write0();
    void Write1();
    void WriteBit(bool on);
    // The `count` low bits of `value`, most significant first (count at most 64).
    void WriteBits(uint64_t value, unsigned count);
    // `count` raw bytes at the current bit position, in their memory order.
    void Write(const void* bytes, size_t count);
    // A scalar or a plain record, its byte image reversed as one block (network byte order).
    template <class T>
        requires std::is_trivially_copyable_v<T> && (!std::is_same_v<T, bool>) && (!std::is_pointer_v<T>)
    void Write(const T& value)
    {
        WriteReversed(&value, sizeof(T));
    }
    // The 12-byte vector block: z, y, x, each big-endian.
    void Write(const irr::core::vector3df& v);
    // Zero bits up to the next byte boundary, then `count` bytes unchanged.
    void WriteAlignedBytes(const void* bytes, size_t count);
    void AlignWriteToByteBoundary();
    // The compressed unsigned 32-bit form (8 to 33 bits): see the .cpp.
    void WriteCompressed(uint32_t value);
    // A direction and length: the length as a float, then, when it is above 0.00001, each component of the
    // unit direction as an unsigned 16-bit (c + 1) x 32767.5. Shorter vectors travel as the length alone.
    void WriteVector(const irr::core::vector3df& v);

    // --- Reading: from the read position; false on a short stream, with the target untouched.
    // A flag; a bit read beyond the end counts as 0.
    bool ReadBit();
    // `count` bits into the low bits of `out` (count at most the width of U).
    template <class U>
        requires std::is_unsigned_v<U> && (!std::is_same_v<U, bool>)
    bool ReadBits(U& out, unsigned count)
    {
        assert(count <= sizeof(U) * 8);
        uint64_t v;
        if (!readBitsRaw(v, count))
            return false;
        out = U(v);
        return true;
    }
    bool Read(void* bytes, size_t count);
    template <class T>
        requires std::is_trivially_copyable_v<T> && (!std::is_same_v<T, bool>) && (!std::is_pointer_v<T>)
    bool Read(T& value)
    {
        std::array<unsigned char, sizeof(T)> image;
        if (!ReadReversed(image.data(), sizeof(T)))
            return false;
        std::memcpy(&value, image.data(), sizeof(T));
        return true;
    }
    bool Read(irr::core::vector3df& v);
    void AlignReadToByteBoundary();
    bool ReadCompressed(uint32_t& value);
    bool ReadVector(irr::core::vector3df& v);

    // The byte-order rule on raw blocks: `count` bytes written (read) last byte first.
    void WriteReversed(const void* bytes, size_t count);
    bool ReadReversed(void* bytes, size_t count);

    // --- Positions and data. The readable data ends at the write position.
    const unsigned char* GetData() const { return view ? view : owned.data(); }
    size_t GetNumberOfBitsUsed() const { return writeOffset; }
    size_t GetNumberOfBytesUsed() const { return (writeOffset + 7) / 8; }
    size_t GetWriteOffset() const { return writeOffset; }
    // Moves the write position; bits already written beyond it are kept, so a writer may go back, overwrite a
    // field and return to the end. Moving past the data pads with zero bits.
    void SetWriteOffset(size_t bits);
    size_t GetReadOffset() const { return readOffset; }
    // Moves the read position, at most to the end of the data.
    void SetReadOffset(size_t bits);
    size_t GetNumberOfUnreadBits() const { return readOffset < writeOffset ? writeOffset - readOffset : 0; }

private:
    void putBits(uint64_t value, unsigned count);
    uint64_t takeBits(unsigned count);
    bool readBitsRaw(uint64_t& out, unsigned count);
    unsigned char* reserveBits(size_t count);
    bool hasBits(size_t count) const { return count <= GetNumberOfUnreadBits(); }
    bool failRead();

    std::vector<unsigned char> owned; // the bytes, unless the stream still points at received ones
    const unsigned char* view = nullptr; // received bytes not copied yet; not owned
    size_t viewBytes = 0;
    size_t writeOffset = 0;              // bits; also the end of the readable data
    size_t readOffset = 0;               // bits
};

// A stream on the heap for a sender that does not use its thread's scratch stream; the caller deletes it with
// `deleteBitStream` after sending.
BitStream* newBitStream();
void deleteBitStream(BitStream* stream);
// The calling thread's scratch stream, made on first use when the thread's data has none yet. Senders reset it
// before writing one message into it.
BitStream& scratchBitStream();
