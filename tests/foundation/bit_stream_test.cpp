// The bit stream: exact wire layouts, round trips at every bit offset, and reads of cut or hostile data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The byte count is the bit count rounded up, so the last byte comes along with its unused low
// bits. A comparison through this helper therefore also requires those padding bits to be zero: 11
// bits give two bytes, the second with five zeros at the bottom.
Bytes bytesOf(const BitStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()); }

// Writes `lead` filler bits, so that what follows starts at every position within a byte.
void writeLead(BitStream& s, unsigned lead) { s.WriteBits(0x5A, lead); }
// Must be given the same lead as writeLead. The assertion only returns from this helper, so the
// calling test carries on after a failure here. With a lead of 0 it also requires a read of no
// bits to succeed.
void skipLead(BitStream& s, unsigned lead)
{
    uint8_t skipped = 0;
    ASSERT_TRUE(s.ReadBits(skipped, lead));
}

// Compares memory rather than values, because == would reject a NaN that came back intact and
// would accept 0.0 in place of -0.0.
template <class T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every value written after 0 to 7 filler bits reads back bit for bit, and the stream ends exactly after them.
template <class T>
void expectScalarRoundTrips(const std::vector<T>& values)
{
    // Leads 0 to 7 cover each position inside a byte; a lead of 8 would be aligned again, like 0.
    for (unsigned lead = 0; lead < 8; ++lead) {
        SCOPED_TRACE(testing::Message() << "lead " << lead);
        BitStream s;
        writeLead(s, lead);
        for (const T& v : values)
            s.Write(v);
        // Checks that a scalar costs just its own width, with no padding or header: five uint16_t
        // values after a lead of 3 take 3 + 5 * 16 = 83 bits.
        ASSERT_EQ(s.GetNumberOfBitsUsed(), lead + values.size() * sizeof(T) * 8);
        skipLead(s, lead);
        for (const T& v : values) {
            SCOPED_TRACE(testing::PrintToString(v));
            T got{};
            ASSERT_TRUE(s.Read(got));
            EXPECT_TRUE(sameBits(got, v)) << "lead " << lead;
        }
        EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Exact layouts

TEST(BitStreamLayout, BitsFillBytesFromTheTop)
{
    // The first eight bits are 1, 0, 1 and 00011, which read from the top as 10100011, or 0xA3.
    // The three ones that follow open a new byte at its top: 11100000, or 0xE0.
    BitStream s;
    s.Write1();
    s.Write0();
    s.WriteBit(true);
    s.WriteBits(0b00011, 5);
    EXPECT_EQ(bytesOf(s), (Bytes{0xA3}));
    s.WriteBits(0x1FF, 3); // only the low bits count
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 11u);
    EXPECT_EQ(bytesOf(s), (Bytes{0xA3, 0xE0}));
}

// Expected bytes are written out because a round trip alone would also pass if Write and Read
// shared the same wrong byte order.
TEST(BitStreamLayout, ScalarsTravelBigEndian)
{
    struct Case {
        const char* name;
        std::function<void(BitStream&)> write;
        Bytes expected;
    };
    const Case cases[] = {
        {"uint32", [](BitStream& s) { s.Write(uint32_t(0x01020304)); }, {0x01, 0x02, 0x03, 0x04}},
        {"int32 -2", [](BitStream& s) { s.Write(int32_t(-2)); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"uint16", [](BitStream& s) { s.Write(uint16_t(0xBEEF)); }, {0xBE, 0xEF}},
        {"uint8", [](BitStream& s) { s.Write(uint8_t(0x9C)); }, {0x9C}},
        {"float 1", [](BitStream& s) { s.Write(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {"double -2", [](BitStream& s) { s.Write(-2.0); }, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"uint64", [](BitStream& s) { s.Write(uint64_t(0x0102030405060708)); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"uint16 after 3 bits",
         [](BitStream& s) {
             // An unaligned scalar is shifted across the bytes, not padded: 101 followed by 0xBEEF
             // splits into 10110111, 11011101 and 111 with five zero bits, hence B7 DD E0.
             s.WriteBits(0b101, 3);
             s.Write(uint16_t(0xBEEF));
         },
         {0xB7, 0xDD, 0xE0}},
        // The 12-byte vector block: z, y, x.
        {"vector block", [](BitStream& s) { s.Write(irr::core::vector3df(1, 2, 3)); },
         {0x40, 0x40, 0, 0, 0x40, 0, 0, 0, 0x3F, 0x80, 0, 0}},
        {"raw bytes keep their order", [](BitStream& s) { s.Write("\x01\x02", 2); }, {0x01, 0x02}},
        {"aligned bytes pad with zeros",
         [](BitStream& s) {
             // One flag leaves the position at bit 1, so seven zero bits fill the byte to 0x80
             // before the payload starts on the next boundary.
             s.Write1();
             s.WriteAlignedBytes("\x7E", 1);
         },
         {0x80, 0x7E}},
    };
    for (const Case& c : cases) {
        BitStream s;
        c.write(s);
        EXPECT_EQ(bytesOf(s), c.expected) << c.name;
    }
}

// A record of several fields is reversed as one block: its fields travel last first, each big-endian.
TEST(BitStreamLayout, RecordsAreReversedAsOneBlock)
{
    struct OrbitBlock {
        float f[10];
    };
    OrbitBlock block;
    // The ten values run from -4 to 9.5 and all differ, so two swapped fields would change the
    // bytes.
    for (int i = 0; i < 10; ++i)
        block.f[i] = 1.5f * float(i) - 4.f;
    BitStream whole, fieldByField;
    whole.Write(block);
    // Writing from the last field to the first builds by hand the order that the block write has
    // to produce.
    for (int i = 9; i >= 0; --i)
        fieldByField.Write(block.f[i]);
    ASSERT_EQ(whole.GetNumberOfBitsUsed(), 320u);
    EXPECT_EQ(bytesOf(whole), bytesOf(fieldByField));

    OrbitBlock back{};
    ASSERT_TRUE(whole.Read(back));
    EXPECT_EQ(std::memcmp(&back, &block, sizeof(block)), 0);
}

// Bytes are tested from the lowest up. A 1 flag drops a zero byte; a 0 flag means the remaining
// bytes follow whole, high byte first. If only the top byte is left, one more flag tells whether
// it fits in 4 bits. So 5 takes 1 + 32 = 33 bits, since its lowest byte is not zero, while
// 0x05000000 takes 111, 1 and 0101, which is 0xF5 in 8 bits. 0x12340000 takes 110 and 16 bits, 19
// in all.
TEST(BitStreamLayout, CompressedUint32)
{
    struct Case {
        uint32_t value;
        size_t bits;
        Bytes expected;
    };
    const Case cases[] = {
        {0, 8, {0xF0}},
        {5, 33, {0x00, 0x00, 0x00, 0x02, 0x80}},
        {256, 26, {0x80, 0x00, 0x00, 0x40}},
        {0x05000000, 8, {0xF5}},
        {0x50000000, 12, {0xE5, 0x00}},
        {0x12340000, 19, {0xC2, 0x46, 0x80}},
    };
    for (const Case& c : cases) {
        BitStream s;
        s.WriteCompressed(c.value);
        // The bit count is checked apart from the bytes because rounding up hides it: 33 and 40
        // bits both fill five bytes.
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits) << c.value;
        EXPECT_EQ(bytesOf(s), c.expected) << c.value;
    }
}

TEST(BitStreamLayout, VectorIsLengthThenUnitComponents)
{
    // Length 2 goes first as a float, 40 00 00 00. The unit vector (0, -1, 0) follows in 16 bits
    // per component, where -1 travels as 0 and 0 as 0x7FFF, so the whole takes 32 + 3 * 16 = 80
    // bits.
    BitStream s;
    s.WriteVector({0, -2, 0});
    EXPECT_EQ(bytesOf(s), (Bytes{0x40, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x00, 0x00, 0x7F, 0xFF}));

    BitStream tiny;
    tiny.WriteVector({0.000001f, 0, 0});
    EXPECT_EQ(tiny.GetNumberOfBitsUsed(), 32u) << "a vector this short is its length alone";
    // Starts away from zero, so the final check shows that the reader really clears all three
    // components when no direction follows the length.
    irr::core::vector3df v(9, 9, 9);
    ASSERT_TRUE(tiny.ReadVector(v));
    EXPECT_EQ(v, irr::core::vector3df(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------------------------
// Round trips

TEST(BitStreamRoundTrip, ScalarsAtEveryBitOffset)
{
    const float inf = std::numeric_limits<float>::infinity();
    expectScalarRoundTrips<uint8_t>({0, 1, 0x7F, 0x80, 0xFF});
    expectScalarRoundTrips<uint16_t>({0, 1, 0x00FF, 0xFF00, 0xFFFF});
    expectScalarRoundTrips<int32_t>({0, -1, 0x01020304, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()});
    expectScalarRoundTrips<uint64_t>({0, ~uint64_t(0), 0x0102030405060708});
    // Negative zero, NaN and the smallest denormal are here because they are easily changed by
    // arithmetic or conversion; the bitwise comparison notices that.
    expectScalarRoundTrips<float>({0.f, -0.f, 1.5f, -1e30f, inf, std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::denorm_min()});
    expectScalarRoundTrips<double>({0.0, -123.456, 1e300, std::numeric_limits<double>::lowest()});
}

TEST(BitStreamRoundTrip, BitFieldsOfEveryWidth)
{
    // The widths add up to 2080 bits, and because each field is one bit wider than the last, the
    // fields start at all eight positions within a byte.
    BitStream s;
    for (unsigned width = 1; width <= 64; ++width)
        s.WriteBits(0xDEADBEEFCAFEF00Dull, width);
    for (unsigned width = 1; width <= 64; ++width) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        uint64_t got = 0;
        ASSERT_TRUE(s.ReadBits(got, width));
        // Shifting a 64-bit value by 64 is undefined in C++, so the full width gets its own mask.
        // For width 3 the mask is 7 and the low bits of the final 0xD give 5.
        const uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
        EXPECT_EQ(got, 0xDEADBEEFCAFEF00Dull & mask) << width;
    }
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStreamRoundTrip, CompressedAtEveryBitOffset)
{
    // Values sit on both sides of the points where the encoding changes: 0x0F000000 still fits the
    // short 4-bit form and takes 8 bits, 0x10000000 needs the whole top byte and takes 12.
    const uint32_t values[] = {0, 1, 0x0F, 0x10, 0xFF, 0x100, 0xFFFF, 0x10000, 0x00FF0000, 0x01000000,
                               0x0F000000, 0x10000000, 0x12345678, 0xFFFFFFFF};
    for (unsigned lead = 0; lead < 8; ++lead) {
        SCOPED_TRACE(testing::Message() << "lead " << lead);
        BitStream s;
        writeLead(s, lead);
        for (uint32_t v : values)
            s.WriteCompressed(v);
        skipLead(s, lead);
        for (uint32_t v : values) {
            SCOPED_TRACE(testing::Message() << "value " << v);
            // Non-zero in each byte, so a reader that skipped the bytes sent only as flags would
            // leave 0xAB behind.
            uint32_t got = 0xABABABAB;
            ASSERT_TRUE(s.ReadCompressed(got));
            EXPECT_EQ(got, v) << "lead " << lead;
        }
        EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
    }
}

TEST(BitStreamRoundTrip, VectorsKeepDirectionAndLength)
{
    const irr::core::vector3df vectors[] = {{3, 0, 4}, {-1, -1, -1}, {1000, -20000, 0.5f}, {0, 0, 1e-3f},
                                            {1e20f, 1e20f, 0}};
    BitStream s;
    s.Write1(); // vectors are not aligned
    for (const auto& v : vectors)
        s.WriteVector(v);
    EXPECT_TRUE(s.ReadBit());
    for (const auto& v : vectors) {
        SCOPED_TRACE(testing::Message() << "vector " << v.X << ", " << v.Y << ", " << v.Z);
        irr::core::vector3df got;
        ASSERT_TRUE(s.ReadVector(got));
        // Each unit component has 16 bits: an error of about length / 32767 per axis.
        const float tolerance = v.getLength() / 16000.f;
        // The tolerance grows with the whole vector, not with the component. For (1000, -20000,
        // 0.5) the length is about 20025 and the tolerance about 1.25, so the small Z may be lost
        // altogether; only VectorBlockIsExact covers small components beside large ones.
        EXPECT_NEAR(got.X, v.X, tolerance);
        EXPECT_NEAR(got.Y, v.Y, tolerance);
        EXPECT_NEAR(got.Z, v.Z, tolerance);
    }
}

// Write sends the three floats themselves, 96 bits, unlike WriteVector. With 16-bit unit
// components, steps at this length would be about 0.4, far too coarse for -0.1.
TEST(BitStreamRoundTrip, VectorBlockIsExact)
{
    BitStream s;
    s.WriteBits(0b11, 2);
    const irr::core::vector3df v(-0.1f, 12345.678f, 1e-30f);
    s.Write(v);
    skipLead(s, 2);
    irr::core::vector3df got;
    ASSERT_TRUE(s.Read(got));
    EXPECT_EQ(got, v);
}

// ---------------------------------------------------------------------------------------------------------------
// Short and hostile data

// Every read of a field cut anywhere fails, keeps its target and leaves the read position at the end, so that the
// next read of the message fails as well.
TEST(BitStreamShortReads, CutFieldsFailCleanly)
{
    // Each case pairs a writer with a reader of the same field. The reader presets its target to a
    // value that was not written, so a partly stored result shows up as a change.
    struct Case {
        const char* name;
        std::function<void(BitStream&)> write;
        std::function<bool(BitStream&)> readKeepsTarget; // true when the read failed and kept its target
    };
    const Case cases[] = {
        {"bits", [](BitStream& s) { s.WriteBits(0x1234, 13); },
         [](BitStream& s) {
             uint16_t v = 7;
             return !s.ReadBits(v, 13) && v == 7;
         }},
        {"uint32", [](BitStream& s) { s.Write(uint32_t(0x01020304)); },
         [](BitStream& s) {
             uint32_t v = 7;
             return !s.Read(v) && v == 7;
         }},
        {"double", [](BitStream& s) { s.Write(3.25); },
         [](BitStream& s) {
             double v = 7;
             return !s.Read(v) && v == 7;
         }},
        {"vector block", [](BitStream& s) { s.Write(irr::core::vector3df(1, 2, 3)); },
         [](BitStream& s) {
             irr::core::vector3df v(7, 7, 7);
             return !s.Read(v) && v == irr::core::vector3df(7, 7, 7);
         }},
        {"raw bytes", [](BitStream& s) { s.Write("abc", 3); },
         [](BitStream& s) {
             char v[3] = {'x', 'x', 'x'};
             return !s.Read(v, 3) && std::memcmp(v, "xxx", 3) == 0;
         }},
        {"aligned bytes",
         [](BitStream& s) {
             s.Write1();
             s.WriteAlignedBytes("ab", 2);
         },
         [](BitStream& s) {
             char v[2] = {'x', 'x'};
             // The comma operator runs the flag read and the alignment only for their effect on
             // the position; the result of the last Read alone decides. A cut at 0 thus passes
             // through both before it is reported.
             return !(s.ReadBit(), s.AlignReadToByteBoundary(), s.Read(v, 2)) && std::memcmp(v, "xx", 2) == 0;
         }},
        {"compressed wide", [](BitStream& s) { s.WriteCompressed(0x12345678); },
         [](BitStream& s) {
             uint32_t v = 7;
             return !s.ReadCompressed(v) && v == 7;
         }},
        {"compressed nibble", [](BitStream& s) { s.WriteCompressed(0x03000000); },
         [](BitStream& s) {
             // This value takes the shortest form, three flags, a fourth flag and a nibble, so the
             // cuts from 0 to 7 fall before each of these bits.
             uint32_t v = 7;
             return !s.ReadCompressed(v) && v == 7;
         }},
        {"vector", [](BitStream& s) { s.WriteVector({3, 0, 4}); },
         [](BitStream& s) {
             // From a cut at 32 on, the length is complete and only the direction is short. The
             // target must still be untouched, so the reader may store nothing until all
             // components have arrived.
             irr::core::vector3df v(7, 7, 7);
             return !s.ReadVector(v) && v == irr::core::vector3df(7, 7, 7);
         }},
    };
    for (const Case& c : cases) {
        BitStream full;
        c.write(full);
        const size_t bits = full.GetNumberOfBitsUsed();
        // The cut stops one bit short of the full length, since at the full length the read has to
        // succeed.
        for (size_t cut = 0; cut < bits; ++cut) {
            // The constructor takes whole bytes, so the write offset sets the end to the exact
            // bit. The bits beyond it are still in the buffer, and a reader that ignored the end
            // would find the right value there and fail the check.
            BitStream s(full.GetData(), full.GetNumberOfBytesUsed(), true);
            s.SetWriteOffset(cut);
            EXPECT_TRUE(c.readKeepsTarget(s)) << c.name << " cut at " << cut;
            EXPECT_EQ(s.GetReadOffset(), cut) << c.name << " cut at " << cut;
            uint8_t later = 0;
            EXPECT_FALSE(s.ReadBits(later, 1)) << c.name << ": a later read must fail too";
        }
        // The control for the loop above: a reader that refused everything would pass all the
        // cuts. Here the read must succeed, which makes readKeepsTarget false. The offset is set
        // again because 13 bits, for example, would otherwise count as 16.
        BitStream whole(full.GetData(), full.GetNumberOfBytesUsed(), true);
        whole.SetWriteOffset(bits);
        EXPECT_FALSE(c.readKeepsTarget(whole)) << c.name << " uncut reads";
    }
}

TEST(BitStreamShortReads, AFlagBeyondTheEndIsZero)
{
    const unsigned char byte = 0xFF;
    // With all data bits set, a zero can only come from beyond the end. ReadBit returns the flag
    // itself and so has no way to report a failure, and the position must stay at 8 however often
    // it is called.
    BitStream s(&byte, 1, false);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "bit " << i);
        EXPECT_TRUE(s.ReadBit());
    }
    EXPECT_FALSE(s.ReadBit());
    EXPECT_FALSE(s.ReadBit());
    EXPECT_EQ(s.GetReadOffset(), 8u);
}

TEST(BitStreamShortReads, PositionsStayWithinTheData)
{
    BitStream s;
    s.Write(uint16_t(0xFFFF));
    // A position past the data is held at its end, here 16 bits.
    s.SetReadOffset(1000);
    EXPECT_EQ(s.GetReadOffset(), 16u);
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
    s.SetReadOffset(15);
    // Bit 15 rounds up to 16, which is just the end of the data and still allowed.
    s.AlignReadToByteBoundary();
    EXPECT_EQ(s.GetReadOffset(), 16u);
    // A writer that cuts the data below the read position leaves nothing to read, not a huge count.
    s.SetWriteOffset(4);
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
    uint8_t v = 0;
    EXPECT_FALSE(s.ReadBits(v, 1));
}

// ---------------------------------------------------------------------------------------------------------------
// Construction, positions and reuse

TEST(BitStreamStorage, ReceivedBytesAreReadInPlaceAndNeverWritten)
{
    // With false as the last argument the stream reads the caller's own array, so that array has
    // to outlive the reads.
    unsigned char packet[] = {0x83, 0x01, 0x02};
    BitStream s(packet, sizeof(packet), false);
    EXPECT_EQ(s.GetData(), packet);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 24u);
    s.SetReadOffset(8);
    uint16_t v = 0;
    ASSERT_TRUE(s.Read(v));
    EXPECT_EQ(v, 0x0102);

    // Moving the write position back to bit 8 makes the next write replace the second byte, which
    // must happen in the stream's copy and leave the packet as it was.
    s.SetWriteOffset(8);
    s.Write(uint8_t(0xEE));
    EXPECT_NE(s.GetData(), packet) << "the first write copies the packet";
    EXPECT_EQ(bytesOf(s), (Bytes{0x83, 0xEE}));
    EXPECT_EQ(packet[1], 0x01);

    // Raising the position again brings the third byte, 0x02, back into view. That works only if
    // the copy took the whole packet and not just the 8 bits in use when the write came.
    s.SetWriteOffset(24);
    EXPECT_EQ(bytesOf(s), (Bytes{0x83, 0xEE, 0x02})) << "bytes past a moved-back write position are kept";
}

TEST(BitStreamStorage, CopiedBytesAreIndependent)
{
    unsigned char packet[] = {0x10, 0x20};
    BitStream s(packet, sizeof(packet), true);
    // Changed after construction, so a stream that still pointed at the array would show 0 as its
    // first byte.
    packet[0] = 0;
    EXPECT_EQ(bytesOf(s), (Bytes{0x10, 0x20}));
}

// A writer goes back to fill in a count it only knows at the end, then carries on after the data.
TEST(BitStreamStorage, MovingTheWritePositionBackOverwritesAField)
{
    BitStream s;
    s.Write(uint8_t(125));
    s.Write(uint16_t(0));
    s.WriteBits(0b101, 3);
    s.Write(uint32_t(0xAABBCCDD));
    // The end lies at 8 + 16 + 3 + 32 = 59 bits. It has to be saved before going back, since the
    // write position is also the end of the data.
    const size_t end = s.GetWriteOffset();
    s.SetWriteOffset(8);
    s.Write(uint16_t(0xFFFF));
    s.SetWriteOffset(end);
    s.Write1();
    EXPECT_EQ(bytesOf(s), (Bytes{125, 0xFF, 0xFF, 0xB5, 0x57, 0x79, 0x9B, 0xB0}));

    // Overwriting bits inside a byte leaves its other bits alone.
    s.SetWriteOffset(26);
    // Bit 26 is the third from the top of byte 3, so 10110101 becomes 10010101: 0xB5 turns into
    // 0x95.
    s.Write0();
    // One past the saved end, because a closing flag was written there after the count was filled
    // in.
    s.SetWriteOffset(end + 1);
    EXPECT_EQ(bytesOf(s)[3], 0x95);
}

TEST(BitStreamStorage, ResetEmptiesForReuse)
{
    BitStream s;
    s.Write(uint32_t(1));
    uint8_t v;
    // Moves the read position off zero, so that Reset has both positions to put back.
    ASSERT_TRUE(s.ReadBits(v, 3));
    s.Reset();
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 0u);
    EXPECT_EQ(s.GetReadOffset(), 0u);
    s.WriteBits(0b1, 1);
    EXPECT_EQ(bytesOf(s), (Bytes{0x80})) << "no bit of the old message survives";
}

TEST(BitStreamStorage, EachThreadHasItsOwnScratchStream)
{
    BitStream* mine = &scratchBitStream();
    EXPECT_EQ(mine, &scratchBitStream());
    BitStream* other = nullptr;
    qvtest::TestThread t([&] {
        other = &scratchBitStream();
        // The worker frees its own stream and clears the pointer, so its thread data does not keep
        // the address of a deleted object.
        deleteBitStream(threadData().scratchStream);
        threadData().scratchStream = nullptr;
    });
    // Joining first makes the worker's write to other visible here. Only the address is compared
    // afterwards, as the stream behind it is gone; it was alive together with mine, so the two
    // cannot share an address.
    t.join();
    EXPECT_NE(other, mine);
}
