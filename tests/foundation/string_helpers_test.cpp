// Number readers, colour texts, SI prefixes, Roman numerals, markup and fitting text to a width.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "foundation/colour_text.h"
#include "foundation/markup_text.h"
#include "foundation/number_display.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/text_fitting.h"

namespace {

// Runs the text helpers mostly over small tables of inputs and expected results, so a new case is
// one more row and a failure names the row. Readers that exist for both wide and narrow text get
// the same rows, which holds them to one set of rules. Several helpers write through an output
// argument; a marker value placed there first tells a written result from an untouched one. The
// tests share no state, just the made-up character measure that turns the fitting widths into
// simple sums.
TEST(NumberReaders, Integers)
{
    // Commas and dots are skipped as separators, so "3.7" reads as 37. A minus counts just in
    // front, and any other character ends the number: "--5" stops at the second minus before a
    // digit was seen and gives 0.
    const struct {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"", 0},        {L"-12", -12},      {L"-12abc", -12}, {L"1-2", 1},    {L"1,234", 1234},
        {L"1.000", 1000}, {L"3.7", 37},      {L"-", 0},        {L"abc", 0},    {L" 5", 0},
        {L"+5", 0},      {L"--5", 0},        {L"-2147483648", std::numeric_limits<int>::min()},
        {L"4294967297", 1}, // wraps at 32 bits rather than overflowing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt(c.text), c.expected) << c.text;
        EXPECT_EQ(s_to_i(c.text), c.expected) << c.text;
        EXPECT_EQ(parseIntNarrow(toNarrow(c.text)), c.expected) << c.text;
    }
    EXPECT_EQ(parseIntNarrow("1.2.1.3"), 1213) << "a dotted build number";
    // Where char is signed these bytes arrive as negative values, and they still have to end the
    // number.
    EXPECT_EQ(parseIntNarrow("-7\xC3\xA9"), -7) << "bytes above 127 end the number";
}

TEST(NumberReaders, Unsigned)
{
    // The minus is skipped, not applied: the result is 7, not the wrapped 4294967289.
    EXPECT_EQ(parseUnsigned(L"-7"), 7u);
    EXPECT_EQ(parseUnsigned(L"4294967295"), 4294967295u);
    EXPECT_EQ(parseUnsigned(L"12x3"), 12u);
    EXPECT_EQ(parseUnsigned(L"7-"), 7u);
}

// The port reader that the console's connect and host and the multiplayer menu share.
TEST(NumberReaders, ShortNumbersReadDigitsAndRefuseWhatDoesNotFit)
{
    // Text without leading digits reads as 0, so a caller cannot tell "" from "0"; an empty
    // optional is kept for numbers above 65535. The eleven-digit row is past 32 bits too, so the
    // refusal must survive a sum that would overflow an unsigned int.
    const struct {
        const char* text;
        std::optional<uint16_t> value;
    } cases[] = {
        {"12100", 12100}, {"12.100", 12100}, {"12,100", 12100}, {"-80", 80}, {"80x1", 80}, {"8-0", 8},
        {"", 0},          {"x80", 0},        {"65535", 65535},  {"65536", std::nullopt},
        {"70000", std::nullopt}, {"99999999999", std::nullopt}, {"--5", 0}, {"1\xC3\xA9" "2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseShortNumber(c.text), c.value);
    }
}

TEST(NumberReaders, Floats)
{
    // The first dot starts the fraction and a second one ends the number, so "1.2.3" gives 1.2. A
    // comma is skipped instead of acting as a decimal mark, which makes "1,5" 15.
    const struct {
        const wchar_t* text;
        float expected;
    } cases[] = {
        {L"", 0.f},   {L"-2.50", -2.5f}, {L"1.5x", 1.5f}, {L"1.2.3", 1.2f}, {L"1,5", 15.f},
        {L".5", 0.5f}, {L"-", 0.f},      {L"0.1", 0.1f},  {L"1-2", 1.f},    {L"-.25", -0.25f},
        {L"1e5", 1.f}, // no exponents in data files
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(parseFloat(c.text), c.expected) << c.text;
        EXPECT_FLOAT_EQ(s_to_f(c.text), c.expected) << c.text;
        EXPECT_FLOAT_EQ(parseFloat(toNarrow(c.text)), c.expected) << c.text;
    }
    // The text stands for 1e-401, below what even a double can hold. The comparison is exact, so a
    // NaN or a tiny leftover fails as well.
    EXPECT_EQ(parseFloat(L"0." + std::wstring(400, L'0') + L"1"), 0.f) << "long fractions underflow quietly";
}

TEST(NumberText, Endings)
{
    EXPECT_FALSE(endsWithChar(L"", L'a'));
    EXPECT_TRUE(endsWithChar(L"ab", L'b'));
    // The ending comes first and the text second; swapped arguments would still compile.
    EXPECT_TRUE(wstringEndsWithNoCase(L".PNG", L"image.png"));
    EXPECT_TRUE(wstringEndsWithNoCase(L".png", L"IMAGE.PNG"));
    // The ending is longer than the text, which must answer false instead of comparing from before
    // the text's start.
    EXPECT_FALSE(wstringEndsWithNoCase(L".png", L"png"));
    EXPECT_FALSE(wstringEndsWithNoCase(L".\u00c9", L"x.\u00e9")) << "only A to Z ignore case";
    EXPECT_TRUE(wstringEndsWithNoCase(L"", L""));
}

TEST(ColourText, HexToColor)
{
    // Colours are laid out as alpha, red, green, blue. Eight digits bring their own alpha, six get
    // FF, and any other length here falls back to opaque white.
    const struct {
        const wchar_t* text;
        uint32_t expected;
    } cases[] = {
        {L"80FF0000", 0x80FF0000u}, {L"FF0000", 0xFFFF0000u}, {L"ff00aa", 0xFFFF00AAu},
        {L"F00", 0xFFFFFFFFu},      {L"", 0xFFFFFFFFu},       {L"1234567", 0xFFFFFFFFu},
        {L"0a0B0c", 0xFF0A0B0Cu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexToColor(c.text), c.expected) << c.text;
    // The mask leaves out red, where the bad digits sit, so the test does not fix what they turn
    // into.
    EXPECT_EQ(hexToColor(L"zz0000") & 0x00FFFFu, 0u) << "a bad digit spoils only its own channel";
    // With a 32-bit wchar_t the two rockets are two characters, so the text is six long and gets
    // alpha FF. They spoil red, which the mask leaves out again.
    EXPECT_EQ(hexToColor(L"\U0001F680\U0001F6800000") & 0xFF00FFFFu, 0xFF000000u);
}

TEST(ColourText, HexDigitValue)
{
    EXPECT_EQ(hexDigitValue(L'7'), 7u);
    EXPECT_EQ(hexDigitValue(L'b'), 11u);
    EXPECT_EQ(hexDigitValue(L'F'), 15u);
    // A bad digit gives 0, the same as L'0', so this result cannot be used to check whether a
    // character is hex.
    EXPECT_EQ(hexDigitValue(L'g'), 0u);
    EXPECT_EQ(hexDigitValue(L'#'), 0u);
}

TEST(ColourText, ParseColorText)
{
    // In the short forms a digit fills the high half of its channel and the low half stays 0:
    // "#fff" gives F0F0F0, not FFFFFF, and "8f00" gives alpha 80 and red F0.
    const struct {
        const wchar_t* text;
        uint32_t expected;
    } good[] = {
        {L"#f00", 0xFFF00000u},       {L"8f00", 0x80F00000u},       {L"#123456", 0xFF123456u},
        {L"AaBbCcDd", 0xAABBCCDDu},   {L"#fff", 0xFFF0F0F0u},
    };
    for (const auto& c : good) {
        uint32_t colour = 0;
        EXPECT_EQ(parseColorText(c.text, colour), c.expected) << c.text;
        EXPECT_EQ(colour, c.expected) << c.text;
    }
    // The length is judged after one leading # is taken off. "##fff" therefore leaves "#fff",
    // which passes as four characters and then fails on its second #; "12 34 56" is eight long and
    // fails on its spaces.
    const struct {
        const wchar_t* text;
        const char* message;
    } bad[] = {
        {L"#12345", "was not 3, 4, 6 or 8 characters long"},
        {L"#", "was not 3, 4, 6 or 8 characters long"},
        {L"", "was not 3, 4, 6 or 8 characters long"},
        {L"#12G", "contained non-hex characters"},
        {L"##fff", "contained non-hex characters"},
        {L"12 34 56", "contained non-hex characters"},
    };
    for (const auto& c : bad) {
        uint32_t colour = 0x12345678u;
        try {
            parseColorText(c.text, colour);
            ADD_FAILURE() << "no error for " << toNarrow(c.text);
        } catch (const ColorTextError& e) {
            EXPECT_STREQ(e.what(), c.message) << toNarrow(c.text);
        }
        EXPECT_EQ(colour, 0x12345678u) << "a refused text writes no colour";
    }
}

TEST(NumberDisplay, SiPrefix)
{
    // The sign stays with the scaled number. Small values are not scaled as soon as they drop
    // below 1: 0.005 keeps no prefix while 0.0005 becomes 0.5 m. Past the named prefixes an
    // exponent takes over, so 1e40 is 1e7 with e33.
    const struct {
        double value;
        float scaled;
        const wchar_t* prefix;
    } cases[] = {
        {1500, 1.5f, L"k"},         {999, 999.f, L""},          {-2500000, -2.5f, L"M"},
        {0.0005, 0.5f, L"m"},       {0.005, 0.005f, L""},       {1e40, 1e7f, L"e33"},
        {0, 0.f, L""},              {1, 1.f, L""},              {1e-40, 1e-7f, L"e-33"},
        {-0.0005, -0.5f, L"m"},     {2.5e9, 2.5f, L"G"},
    };
    for (const auto& c : cases) {
        float scaled = -99;
        EXPECT_STREQ(siPrefix(c.value, scaled), c.prefix) << c.value;
        EXPECT_FLOAT_EQ(scaled, c.scaled) << c.value;
    }
    float scaled = -99;
    EXPECT_STREQ(siPrefix(std::nan(""), scaled), L"");
    EXPECT_EQ(scaled, 0.f);
    // Infinity stays infinite however often it is divided, so scaling by repeated steps must not
    // wait for it to get small.
    EXPECT_STREQ(siPrefix(-std::numeric_limits<double>::infinity(), scaled), L"");
    EXPECT_TRUE(std::isinf(scaled) && scaled < 0);
}

TEST(NumberDisplay, RomanNumerals)
{
    // Thousands are dropped, so 1000 gives an empty text and 3999 the same as 999. 1994 is read as
    // 994: CM, XC, IV.
    const struct {
        unsigned value;
        const wchar_t* text;
    } cases[] = {
        {0, L""},          {1, L"I"},          {4, L"IV"},     {9, L"IX"},     {14, L"XIV"},
        {40, L"XL"},       {90, L"XC"},        {400, L"CD"},   {944, L"CMXLIV"}, {1994, L"CMXCIV"},
        {888, L"DCCCLXXXVIII"}, {1000, L""},   {3999, L"CMXCIX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toRomanNumeral(c.value), c.text) << c.value;
}

TEST(Markup, EscapeAndStrip)
{
    EXPECT_EQ(escapeHashes(L"a#b##"), L"a##b####");
    // A pair of single hashes is removed with what it encloses, a double hash stands for one, and
    // a hash without a partner stays. In "x#y#z#" the part #y# goes and the last hash is left
    // over. Starting at 2 in "a#b#c" skips the opening hash, so the other one has no partner.
    const struct {
        size_t start;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {0, L"a#b#c", L"ac"},
        {0, L"a##b", L"a#b"},
        {0, L"a#b", L"a#b"},
        {0, L"#c:red#Alert#c# ##1", L"Alert #1"},
        {0, L"x#y#z#", L"xz#"},
        {2, L"a#b#c", L"b#c"},
        {5, L"abc", L""},
        {0, L"", L""},
    };
    for (const auto& c : cases) {
        // The marker shows that stripMarkup appends to its output and does not clear it.
        std::wstring out = L">";
        stripMarkup(c.start, c.text, out);
        EXPECT_EQ(out, L">" + std::wstring(c.expected)) << c.text << " from " << c.start;
    }
    std::wstring round;
    stripMarkup(0, escapeHashes(L"#1 # ##"), round);
    EXPECT_EQ(round, L"#1 # ##") << "escaped text strips back to itself";
}

TEST(Markup, UnescapeText)
{
    // A backslash cannot protect another one: it is dropped and the next is read afresh, so two
    // backslashes and an n still give a line feed, and four shrink to the last, which has nothing
    // after it. A tab becomes the markup tag #tab#.
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"a\\nb", L"a\nb"},          {L"a\\rb", L"a\rb"},   {L"a\\tb", L"a#tab#b"},
        {L"a\\qb", L"aqb"},           {L"end\\", L"end\\"},  {L"\\\\n", L"\n"},
        {L"\\\\\\\\", L"\\"},         {L"\\", L"\\"},        {L"plain", L"plain"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        unescapeText(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

// Every code unit is 10 pixels wide, a dot 2.
unsigned measure(wchar_t c) { return c == L'.' ? 2 : 10; }

TEST(TextFitting, FitsByCodeUnits)
{
    // The suffix's width comes off first: 36 less 6 for three dots leaves 30, so "abcd" keeps
    // three letters. At width 5 just two dots fit and the whole text goes to the rest. An empty
    // text gets no suffix.
    const struct {
        const wchar_t* text;
        unsigned width;
        const wchar_t* suffix;
        bool cut;
        const wchar_t* fitted;
        const wchar_t* rest;
    } cases[] = {
        {L"abc", 30, L"", false, L"abc", L""},
        {L"abc", 29, L"", true, L"ab", L"c"},
        {L"abc", 36, L"...", false, L"abc...", L""},  // the suffix is added even when all fits
        {L"abcd", 36, L"...", true, L"abc...", L"d"},
        {L"abc", 5, L"...", true, L"..", L"abc"},     // the suffix itself is too wide
        {L"abc", 0, L"", true, L"", L"abc"},
        {L"", 100, L"...", false, L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring fitted = L"stale", rest = L"stale";
        EXPECT_EQ(fitTextToWidth(c.text, measure, c.width, fitted, &rest, c.suffix), c.cut) << c.text << c.width;
        EXPECT_EQ(fitted, c.fitted) << c.text << " in " << c.width;
        EXPECT_EQ(rest, c.rest) << c.text << " in " << c.width;
    }
    std::wstring same = L"abcdef";
    // Input and output are one string here, so the function must not clear its output before it
    // has read the text.
    EXPECT_TRUE(fitTextToWidth(same, measure, 25, same));
    EXPECT_EQ(same, L"ab") << "the text may be its own output";
}

}
