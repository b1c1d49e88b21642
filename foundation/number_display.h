// Numbers for display: SI prefixes for large and small magnitudes, and Roman numerals.
#pragma once
#include <string>

// Splits a value into a scaled value and its prefix: 1500 gives 1.5 and "k", -2500000 gives -2.5 and "M",
// 0.0005 gives 0.5 and "m". Magnitudes above 0.001 and below 1 keep no prefix (0.005 stays 0.005). Beyond the
// named prefixes the prefix is a power of ten ("e27" ... "e33", "e-27" ... "e-33"), and 1e40 gives 1e7 "e33".
// Zero, not-a-number and infinities give an empty prefix; zero and not-a-number scale to 0.
const wchar_t* siPrefix(double value, float& scaled);

// The Roman numeral of value mod 1000 (thousands are dropped; 0 gives the empty text).
std::wstring toRomanNumeral(unsigned value);
