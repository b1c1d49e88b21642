// The text functions of the script utility interface, on wide text.
#pragma once
#include <string>
#include <string_view>

// "%0.6f", or with `digits` (at most 9) decimals.
std::wstring floatText(float value, unsigned digits = 6);
// floatText, then '0' trimmed from both ends when there is a decimal point, a trailing '.' removed, and an empty
// result "0": 2.5 gives "2.5", 100 gives "100", 0.25 gives ".25".
std::wstring niceFloatText(float value, unsigned digits = 6);
// The value with an SI prefix: two decimals below 10, one below 100, none above ("1.50k", "150k", "-2.50M").
std::wstring standardizedText(float value);
// The text with its markup tags ('#' ... '#') dropped and "##" made one '#'; an unclosed tag drops the rest.
std::wstring withoutTags(std::wstring_view text);
// The text with '\', '/' and '|' made '-', line feeds, carriage returns and tabs made spaces, '#' made '+'.
std::wstring hullNameText(std::wstring_view text);
