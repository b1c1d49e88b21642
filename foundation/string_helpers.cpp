// The lenient number readers and wide-text comparisons.
#include "foundation/string_helpers.h"

#include <algorithm>
#include <type_traits>

namespace {

// Reads numbers leniently from narrow and wide text and tests how wide text ends. parseInt,
// parseIntNarrow and parseUnsigned share scanInteger, which returns the digits' value and the sign
// apart, so that parseUnsigned can ignore the sign. readFloat scans by the same sign and comma
// rules but takes the first '.' as the decimal point. parseShortNumber has its own loop because it
// must refuse large values instead of wrapping.
bool isDigit(unsigned c) { return c >= '0' && c <= '9'; }

// The integer scan shared by all integer readers. The value accumulates in 32-bit unsigned arithmetic, so that an
// over-long number wraps instead of overflowing a signed integer.
template <class Char>
unsigned scanInteger(std::basic_string_view<Char> text, bool& negative)
{
    unsigned value = 0;
    negative = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        if (isDigit(c))
            value = value * 10u + (c - '0');
        else if (c == '-' && i == 0)
            negative = true;
        else if (c != ',' && c != '.')
            break;
    }
    return value;
}

template <class Char>
int readInt(std::basic_string_view<Char> text)
{
    bool negative;
    const unsigned value = scanInteger(text, negative);
    // Negating as unsigned avoids signed overflow: "-2147483648" gives the lowest int.
    return int(negative ? 0u - value : value);
}

// Each step is rounded to float as it goes, so data files read the same values they always have.
template <class Char>
float readFloat(std::basic_string_view<Char> text)
{
    float value = 0;
    bool negative = false, fraction = false;
    int places = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        if (isDigit(c)) {
            value = float(double(value) * 10.0);
            value = float(double(value) + double(c - '0'));
            // Digits after the point are only counted here and scaled at the end: "1.25" gathers
            // 125 with 2 places, then becomes 12.5 and 1.25.
            if (fraction)
                ++places;
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else if (c == '-' && i == 0) {
            negative = true;
        } else if (c != ',') {
            // A second '.' or a '-' after the start also lands here and ends the number.
            break;
        }
    }
    if (negative)
        value = -value;
    for (int i = 0; i < places; ++i)
        value = float(double(value) / 10.0);
    return value;
}

wchar_t lowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

}

int parseInt(std::wstring_view text) { return readInt(text); }
int parseIntNarrow(std::string_view text) { return readInt(text); }

unsigned parseUnsigned(std::wstring_view text)
{
    bool negative;
    return scanInteger(text, negative);
}

std::optional<uint16_t> parseShortNumber(std::string_view text)
{
    uint32_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == '.' || (c == '-' && i == 0))
            continue;
        if (!isDigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + uint32_t(c - '0');
        // Checked after each digit, so value is at most 65535 before the next one and 655359 after
        // it: the 32-bit arithmetic cannot wrap.
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return uint16_t(value);
}

float parseFloat(std::wstring_view text) { return readFloat(text); }
float parseFloat(std::string_view text) { return readFloat(text); }

bool endsWithChar(std::wstring_view text, wchar_t c) { return !text.empty() && text.back() == c; }

bool wstringEndsWithNoCase(std::wstring_view suffix, std::wstring_view text)
{
    // Must come first: with a longer suffix, the iterator below would point before the start of
    // the text.
    if (suffix.size() > text.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](wchar_t a, wchar_t b) { return lowerAscii(a) == lowerAscii(b); });
}
