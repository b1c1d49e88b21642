// Conversions between narrow (UTF-8), wide (wchar_t) and UTF-16 text, the encodings of files and the wire.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to wide. A byte that does not start a valid UTF-8 sequence maps to the same code point (as Latin-1), so
// no input is ever lost or rejected.
std::wstring toWide(std::string_view utf8);
// Wide to UTF-8.
std::string toNarrow(std::wstring_view wide);

// Wide to UTF-16 code units (surrogate pairs above U+FFFF), and back (an unpaired surrogate is kept as it is).
std::u16string toUtf16(std::wstring_view wide);
std::wstring fromUtf16(std::u16string_view utf16);
// The same into `out`, replacing its text; allocates nothing once `out` has room.
void assignFromUtf16(std::wstring& out, std::u16string_view utf16);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);
