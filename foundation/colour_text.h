// Colours written as hexadecimal text in data files, settings and rich text (32-bit ARGB: alpha in the top byte).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string_view>

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; 0 for anything else.
unsigned hexDigitValue(wchar_t c);

// 8 code units read as AARRGGBB, 6 as RRGGBB with alpha 0xFF; any other length gives opaque white (0xFFFFFFFF).
// The digits are not checked: a stray character gives a wrong channel, never a failure.
uint32_t hexToColor(std::wstring_view text);

// What parseColorText throws. Its what() is the bare reason ("contained non-hex characters" or "was not 3, 4, 6
// or 8 characters long"), which loaders put into their own error line.
class ColorTextError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An optional leading '#', then RGB, ARGB, RRGGBB or AARRGGBB. In the short forms each digit is the high half of
// its byte ("f" gives 0xF0); a missing alpha is 0xFF. On success `colour` receives the value, which is also
// returned; on ColorTextError `colour` is not written.
uint32_t parseColorText(std::wstring_view text, uint32_t& colour);
