// Reading a port number from an edit box.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Digits accumulate in decimal; ',' and '.' are skipped (so "12.100" reads 12100), a '-' as the very first
// character is skipped without negating, and any other character (or a later '-') ends the number. An empty text
// reads 0. A value above 65535 is out of range: the result is empty and the caller refuses the text, instead of
// using a wrapped number.
std::optional<uint16_t> parseShortNumber(std::string_view text);
