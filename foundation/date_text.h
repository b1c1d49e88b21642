// The date-and-time text of save descriptions and achievements, built from locale keys.
#pragma once
#include <ctime>
#include <string>

// The translations of "#month_<n>", of the day's ordinal suffix ("#num_sufx_st", "_nd", "_rd", "_th"; 11 to 13
// take "th") and of "#hour_am" (hours 0 to 11) or "#hour_pm". Each is a copy, so several can be held at once.
std::wstring monthName(unsigned month);
std::wstring ordinalSuffix(unsigned day);
std::wstring hourSuffix(unsigned hour);

// "<month> <day><suffix>, <year>, <hour>:<minute> <am/pm>", the hour on the 12-hour clock (0 shows as 12) and the
// minutes in two digits: "March 3rd, 2024, 12:05 am".
std::wstring formatDateTime(const std::tm& local);
// The same for the current local time.
std::wstring formatDateTime();
