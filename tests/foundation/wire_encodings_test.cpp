// Compact unsigned integers and counted texts: exact layouts, round trips, cut and hostile data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Includes the last byte when it is only partly filled, so the expected bytes below show its
// unused low bits as zeros.
Bytes bytesOf(const BitStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()); }

// A received message: `count` byte, the given body after it.
BitStream received(const Bytes& bytes) { return BitStream(bytes.data(), bytes.size(), true); }

} // namespace

TEST(CompactUint, Layouts)
{
    struct Case {
        uint32_t value;
        size_t bits;
        Bytes expected;
    };
    // Values up to 32767 travel as 16 bits whose top bit is 0. Larger ones send a 1 bit and then
    // all 32 bits, high byte first. For 32768 the only set value bit lands at position 17, counted
    // from 0, which is the 0x40 in the third byte.
    const Case cases[] = {
        {0, 16, {0x00, 0x00}},
        {0x1234, 16, {0x12, 0x34}},
        {32767, 16, {0x7F, 0xFF}},
        {32768, 33, {0x80, 0x00, 0x40, 0x00, 0x00}},
        {0xFFFFFFFF, 33, {0xFF, 0xFF, 0xFF, 0xFF, 0x80}},
    };
    for (const Case& c : cases) {
        BitStream s;
        writeCompactUint(s, c.value);
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits) << c.value;
        EXPECT_EQ(bytesOf(s), c.expected) << c.value;
    }
}

TEST(CompactUint, RoundTripsAndShortReadsGiveZero)
{
    // The list brackets the change of form: 32767 is the last value in 16 bits, 32768 the first in
    // 33.
    const uint32_t values[] = {0, 1, 255, 256, 32767, 32768, 65535, 0x12345678, 0xFFFFFFFF};
    BitStream s;
    s.Write1(); // fields are not aligned
    for (uint32_t v : values)
        writeCompactUint(s, v);
    EXPECT_TRUE(s.ReadBit());
    for (uint32_t v : values)
        EXPECT_EQ(readCompactUint(s), v);

    // One value for each form, 16 bits for 300 and 33 for 70000, so the cuts below go through
    // both.
    for (const uint32_t v : {uint32_t(300), uint32_t(70000)}) {
        SCOPED_TRACE(testing::Message() << "value " << v);
        BitStream full;
        writeCompactUint(full, v);
        for (size_t cut = 0; cut < full.GetNumberOfBitsUsed(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut at bit " << cut);
            BitStream cutStream(full.GetData(), full.GetNumberOfBytesUsed(), true);
            // The constructor takes whole bytes only. Lowering the write offset moves the end of
            // the readable data to a single bit, so a cut can fall inside a byte.
            cutStream.SetWriteOffset(cut);
            // The seed shows that a failed read leaves the output alone. The overload that returns
            // the value has no way to report failure and gives 0.
            uint32_t kept = 7;
            EXPECT_FALSE(readCompactUint(cutStream, kept));
            EXPECT_EQ(kept, 7u);
            // Rewound so that the second reader meets the same cut data, whatever the failed read
            // consumed.
            cutStream.SetReadOffset(0);
            EXPECT_EQ(readCompactUint(cutStream), 0u) << v << " cut at " << cut;
        }
    }
}

TEST(WireText, Layouts)
{
    struct Case {
        const char* name;
        std::function<void(BitStream&)> write;
        Bytes expected;
        size_t bits;
    };
    // Maximum and count are in 16-bit units, not characters: U+1F680 becomes the pair D83D DE80,
    // so with the "x" the count is 3 and the text takes 8 + 3 * 16 = 56 bits.
    const Case cases[] = {
        // The count byte takes bits 9 to 16; seven zero bits align the units, each low byte first.
        {"wide at bit 9",
         [](BitStream& s) {
             // Nine bits come first, so the count 2 straddles two bytes: the 1 bit and 0000001
             // make 0x81, and the count's last bit with seven padding zeros makes 0x00. The units
             // then start at bit 24, and 24 + 32 = 56.
             s.Write(uint8_t(0xFF));
             s.Write1();
             writeWideString(s, L"ab");
         },
         {0xFF, 0x81, 0x00, 0x61, 0x00, 0x62, 0x00}, 56},
        {"empty wide is the count alone, not even padding",
         [](BitStream& s) {
             // Three leading bits and the eight of the count make 11. Aligning here as well would
             // have given 16.
             s.WriteBits(0b111, 3);
             writeWideString(s, L"");
         },
         {0xE0, 0x00}, 11},
        {"empty narrow",
         [](BitStream& s) {
             s.WriteBits(0b111, 3);
             writeNarrowString(s, "");
         },
         {0xE0, 0x00}, 11},
        {"wide cut to its maximum", [](BitStream& s) { writeWideString(s, L"hello", 2); },
         {0x02, 'h', 0, 'e', 0}, 40},
        {"beyond the first plane: surrogate pairs", [](BitStream& s) { writeWideString(s, L"x\U0001F680"); },
         {0x03, 'x', 0, 0x3D, 0xD8, 0x80, 0xDE}, 56},
        {"narrow", [](BitStream& s) { writeNarrowString(s, "ok"); }, {0x02, 'o', 'k'}, 24},
    };
    for (const Case& c : cases) {
        BitStream s;
        c.write(s);
        EXPECT_EQ(bytesOf(s), c.expected) << c.name;
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits) << c.name;
    }
}

TEST(WireText, LongTextsAreCutTo255Units)
{
    const std::wstring longWide(300, L'w');
    const std::string longNarrow(300, 'n');
    BitStream s;
    // The count is a single byte, so 255 stays the limit even when the caller allows 1000.
    writeWideString(s, longWide, 1000);
    // Written directly behind the wide text: it reads back correctly only if the wide reader stops
    // exactly where the wide writer did.
    writeNarrowString(s, longNarrow);
    std::wstring wide;
    std::string narrow;
    ASSERT_TRUE(readWideString(s, wide));
    ASSERT_TRUE(readNarrowString(s, narrow));
    EXPECT_EQ(wide, longWide.substr(0, 255));
    EXPECT_EQ(narrow, longNarrow.substr(0, 255));
}

TEST(WireText, RoundTripsAppendToTheTarget)
{
    const std::wstring texts[] = {L"", L"Empire", L"\u00e9t\u00e9 \u4e2d", L"\U0001F680 rocket"};
    BitStream s;
    for (const auto& t : texts) {
        s.Write1(); // every text starts off the byte boundary
        writeWideString(s, t);
    }
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(s.ReadBit());
        // The prefix must survive, since the readers append to the target and do not clear it.
        std::wstring out = L"pre:";
        ASSERT_TRUE(readWideString(s, out));
        EXPECT_EQ(out, L"pre:" + t);
    }
    // Nothing left over means that each read consumed exactly the bits its write produced, padding
    // included.
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
}

// A text cut anywhere fails, leaves the target as it was and the read position at the end.
TEST(WireText, CutTextsFailCleanly)
{
    BitStream wideFull, narrowFull;
    // The leading bit moves the count off the byte boundary. The wide text then needs padding
    // before its units, and some of the cuts fall inside it.
    wideFull.Write1();
    writeWideString(wideFull, L"abc");
    narrowFull.Write1();
    writeNarrowString(narrowFull, "abc");
    for (BitStream* full : {&wideFull, &narrowFull}) {
        const bool wide = full == &wideFull;
        SCOPED_TRACE(wide ? "wide" : "narrow");
        // Starting at 1 keeps the leading bit, so the read offset of 1 set below is always within
        // the data. The first cut leaves nothing of the text at all.
        for (size_t cut = 1; cut < full->GetNumberOfBitsUsed(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut at bit " << cut);
            BitStream s(full->GetData(), full->GetNumberOfBytesUsed(), true);
            s.SetWriteOffset(cut);
            s.SetReadOffset(1);
            std::wstring w = L"kept";
            std::string n = "kept";
            EXPECT_FALSE(wide ? readWideString(s, w) : readNarrowString(s, n)) << cut;
            EXPECT_EQ(w, L"kept");
            EXPECT_EQ(n, "kept");
            // A failed read uses up the rest of the data, so nothing later can be read from the
            // middle of a broken text.
            EXPECT_EQ(s.GetReadOffset(), cut);
        }
    }
}

// The count comes from the peer: the units it announces must all be there before anything is taken.
TEST(WireText, HostileCountsAreBoundedByTheData)
{
    // The count 0xFF announces 255 units, which need 510 bytes; 509 follow.
    Bytes message = {0xFF};
    message.resize(1 + 509, 'a'); // one byte short of 255 units
    BitStream shortStream = received(message);
    std::wstring out = L"kept";
    EXPECT_FALSE(readWideString(shortStream, out));
    EXPECT_EQ(out, L"kept");
    EXPECT_EQ(shortStream.GetNumberOfUnreadBits(), 0u);

    // One more byte completes the 510 and the same message becomes readable, so the check neither
    // refuses a full text nor accepts a shorter one.
    message.push_back('a');
    BitStream exact = received(message);
    out.clear();
    EXPECT_TRUE(readWideString(exact, out));
    EXPECT_EQ(out.size(), 255u);

    // 200 characters are announced and two are there. The two must not be handed out as a partial
    // result.
    BitStream narrow = received({200, 'x', 'y'});
    std::string text;
    EXPECT_FALSE(readNarrowString(narrow, text));
    EXPECT_TRUE(text.empty());

    BitStream countOnly = received({0x00});
    EXPECT_TRUE(readNarrowString(countOnly, text)) << "a count of 0 needs nothing more";
    EXPECT_EQ(countOnly.GetReadOffset(), 8u);
}

// The numeric encodings' exact wire forms, read back by their readers.
TEST(WireNumbers, GoldenLayouts)
{
    struct Case {
        const char* what;
        std::function<void(BitStream&)> write;
        size_t bits;
        Bytes expected;
    };
    // Quantising clamps to the range and truncates: the middle is 0.5 * 65535 = 32767.5, sent as
    // 0x7FFF, and a quarter is 0.25 * 255 = 63.75, sent as 0x3F. A signed zero is a single 0 bit;
    // other values send 1, a sign bit that is 1 for positive, and 16 bits of magnitude. A decimal
    // is three digits and an exponent, four bits each: 12345 with exponent 4 is 0x1234. Too large
    // an exponent gives 999 and 15.
    const Case cases[] = {
        {"quant16 of the middle", [](BitStream& s) { writeQuantU16(s, 5, 0, 10); }, 16, {0x7F, 0xFF}},
        {"quant16 at the low bound", [](BitStream& s) { writeQuantU16(s, -3, -3, 7); }, 16, {0x00, 0x00}},
        {"quant16 below the low bound", [](BitStream& s) { writeQuantU16(s, -9, -3, 7); }, 16, {0x00, 0x00}},
        {"quant16 at the high bound", [](BitStream& s) { writeQuantU16(s, 7, -3, 7); }, 16, {0xFF, 0xFF}},
        {"quant8 of a quarter", [](BitStream& s) { writeQuantU8(s, 1, 0, 4); }, 8, {0x3F}},
        {"signed zero", [](BitStream& s) { writeSignedQuantFloat(s, -0.f, 10); }, 1, {0x00}},
        // 1, 0, then 16383 = 0x3FFF: 10 0011 1111 1111 11(00 0000)
        {"signed -2.5 of 10", [](BitStream& s) { writeSignedQuantFloat(s, -2.5f, 10); }, 18, {0x8F, 0xFF, 0xC0}},
        {"signed above the maximum", [](BitStream& s) { writeSignedQuantFloat(s, 50, 10); }, 18, {0xFF, 0xFF, 0xC0}},
        {"decimal 12345", [](BitStream& s) { s.Write(encodeDecimal16(12345, 4)); }, 16, {0x12, 0x34}},
        {"decimal 100", [](BitStream& s) { s.Write(encodeDecimal16(100, 2)); }, 16, {0x10, 0x02}},
        {"decimal 3e16", [](BitStream& s) { s.Write(encodeDecimal16(3e16, 16)); }, 16, {0x99, 0x9F}},
        {"decimal digits truncate", [](BitStream& s) { s.Write(encodeDecimal16(9999, 3)); }, 16, {0x99, 0x93}},
        {"decimal 1 keeps its digit", [](BitStream& s) { s.Write(encodeDecimal16(1, 0)); }, 16, {0x10, 0x00}},
        {"decimal 0.3 x 10", [](BitStream& s) { s.Write(encodeDecimal16(0.1 * 3 * 10, 0)); }, 16, {0x30, 0x00}},
        {"decimal 7.77", [](BitStream& s) { s.Write(encodeDecimal16(7.77, 0)); }, 16, {0x77, 0x70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitStream s;
        c.write(s);
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(bytesOf(s), c.expected);
    }
}

TEST(WireNumbers, ReadersGiveWhatBothPeersCompute)
{
    BitStream s;
    s.Write1(); // fields are not aligned
    writeQuantU16(s, 5, 0, 10);
    writeQuantU8(s, 1, 0, 4);
    writeSignedQuantFloat(s, -2.5f, 10);
    writeSignedQuantFloat(s, 0, 10);
    s.Write(encodeDecimal16(12345, 4));
    s.Write(uint16_t(0)); // what a value below 1 travels as
    s.Write(encodeDecimal16(3e16, 16));
    EXPECT_TRUE(s.ReadBit());
    // Truncation is not undone: 5 comes back as about 4.99992 and the 1 below as about 0.98824.
    // Code that needs both peers to agree has to use the value read back, not the original.
    EXPECT_FLOAT_EQ(readQuantU16(s, 0, 10), float(10 * (32767.0 / 65535)));
    EXPECT_FLOAT_EQ(readQuantU8(s, 0, 4), float(4 * (63.0 / 255)));
    EXPECT_FLOAT_EQ(readSignedQuantFloat(s, 10), -float(16383.0 / 65535 * 10));
    EXPECT_EQ(readSignedQuantFloat(s, 10), 0.f);
    // The first digit stands before the decimal point, so 0x1234 is 1.23 * 10^4 = 12300; the
    // digits 4 and 5 are lost. The largest form, 0x999F, is 9.99 * 10^15, which is 999e13.
    EXPECT_DOUBLE_EQ(decodeDecimal16(s), 12300);
    EXPECT_DOUBLE_EQ(decodeDecimal16(s), 0);
    EXPECT_DOUBLE_EQ(decodeDecimal16(s), 999e13);
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);

    // The stream is used up here. These readers return 0 for missing data, which a caller cannot
    // tell from a real 0 that was sent.
    EXPECT_EQ(decodeDecimal16(s), 0) << "a short stream decodes as 0";
    EXPECT_EQ(readSignedQuantFloat(s, 10), 0.f);
    BitStream cut = received({0x80}); // present and positive, then no magnitude
    EXPECT_EQ(readSignedQuantFloat(cut, 10), 0.f);
}

TEST(WireNumbers, TextHash)
{
    const uint32_t abc = 0x616263;
    struct Case {
        std::wstring text;
        uint32_t hash;
    };
    // Each character shifts the hash by one byte and is added. One and two characters stay as they
    // are, while the result is squared for three and cubed for six, wrapping at 32 bits.
    const Case cases[] = {
        {L"", 0},
        {L"a", 0x61},
        {L"ab", 0x6162},
        {L"abc", abc * abc},
        {L"abcdef", [] {
             // Rotating, not just shifting, brings the top byte back at the bottom. After "abcd"
             // the value is 0x61626364; "e" turns it into 0x62636461 + 0x65 = 0x626364C6, so the
             // first character still counts.
             uint32_t h = 0;
             for (char16_t u : u"abcdef")
                 if (u)
                     h = ((h << 8) | (h >> 24)) + u;
             return h * h * h;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideStringHash(c.text), c.hash) << std::string(c.text.begin(), c.text.end());
}
