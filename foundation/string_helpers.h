// Lenient number readers for data files, console input and scripts, and small comparisons on wide text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The number readers never fail: they read the leading number part and stop at the first character that does not
// belong to it; text without digits reads 0. ',' and '.' inside an integer are skipped as digit-group marks, so
// "1.000" and "1,000" both read 1000 (and "3.7" reads 37). A '-' counts only as the very first character. Values
// beyond 32 bits wrap.
int parseInt(std::wstring_view text);
int parseIntNarrow(std::string_view text);
// As parseInt, but a leading '-' is passed over: the result is never negated ("-5" reads 5).
unsigned parseUnsigned(std::wstring_view text);
// Digits, one '.', ',' skipped, a leading '-'; a second '.' ends the number ("1.2.3" reads 1.2).
float parseFloat(std::wstring_view text);
float parseFloat(std::string_view text);

// A port number typed into an edit box or a console line: digits accumulate in decimal; ',' and '.' are skipped (so
// "12.100" reads 12100), a '-' as the very first character is skipped without negating, and any other character
// (or a later '-') ends the number. An empty text reads 0. A value above 65535 is out of range: the result is empty
// and the caller refuses the text, instead of using a wrapped number that names another port.
std::optional<uint16_t> parseShortNumber(std::string_view text);

// The readers behind the script functions of the same names.
inline int s_to_i(std::wstring_view text) { return parseInt(text); }
inline float s_to_f(std::wstring_view text) { return parseFloat(text); }

// Whether the last code unit is `c` (false for an empty text).
bool endsWithChar(std::wstring_view text, wchar_t c);

// Whether `text` ends with `suffix`, letters A to Z compared without case (file extension tests). Note the order:
// the suffix comes first.
bool wstringEndsWithNoCase(std::wstring_view suffix, std::wstring_view text);
