// SI prefixes and Roman numerals for display texts.
#include "foundation/number_display.h"

#include <cmath>

namespace {

constexpr int maxPrefixStep = 11;
const wchar_t* const upPrefixes[maxPrefixStep + 1] = {L"",  L"k",  L"M",  L"G", L"T", L"P",
                                                       L"E", L"Z",  L"Y",  L"e27", L"e30", L"e33"};
const wchar_t* const downPrefixes[maxPrefixStep + 1] = {L"",  L"m",  L"u",  L"n",    L"p",    L"f",
                                                         L"a", L"z",  L"y",  L"e-27", L"e-30", L"e-33"};

// The letters of one decimal digit written with its (one, five, ten) letters.
void appendRomanDigit(std::wstring& out, unsigned digit, wchar_t one, wchar_t five, wchar_t ten)
{
    switch (digit) {
    case 0: break;
    case 4: out += one; out += five; break;
    case 9: out += one; out += ten; break;
    default:
        if (digit >= 5)
            out += five;
        out.append(digit % 5, one);
    }
}

}

const wchar_t* siPrefix(double value, float& scaled)
{
    if (std::isnan(value) || value == 0) {
        scaled = 0;
        return L"";
    }
    if (std::isinf(value)) {
        scaled = float(value);
        return L"";
    }
    const double magnitude = std::fabs(value);
    // Both steps truncate toward zero, as the display has always grouped magnitudes; kept in double so that no
    // conversion of a huge exponent to int can overflow.
    const double exponent = std::trunc(std::log10(magnitude));
    const int step = int(std::fmin(std::fabs(std::trunc(exponent / 3)), maxPrefixStep));
    const double power = std::pow(10.0, 3 * step);
    const double result = exponent >= 0 ? magnitude / power : magnitude * power;
    scaled = float(value < 0 ? -result : result);
    return exponent >= 0 ? upPrefixes[step] : downPrefixes[step];
}

std::wstring toRomanNumeral(unsigned value)
{
    value %= 1000;
    std::wstring out;
    appendRomanDigit(out, value / 100, L'C', L'D', L'M');
    appendRomanDigit(out, value / 10 % 10, L'X', L'L', L'C');
    appendRomanDigit(out, value % 10, L'I', L'V', L'X');
    return out;
}
