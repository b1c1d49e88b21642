// Date and time texts from the locale table.
#include "foundation/date_text.h"

#include "foundation/localisation.h"

namespace {

const wchar_t* ordinalKey(unsigned day)
{
    // The teens are tested before the last digit, since 11, 12 and 13 would otherwise take "st",
    // "nd" and "rd"; 21 gets past this test and takes "st".
    if (day >= 11 && day <= 13)
        return L"#num_sufx_th";
    switch (day % 10) {
    case 1: return L"#num_sufx_st";
    case 2: return L"#num_sufx_nd";
    case 3: return L"#num_sufx_rd";
    default: return L"#num_sufx_th";
    }
}

}

// translate may answer from the thread's miss buffer, which its next miss overwrites: every result is copied here.
std::wstring monthName(unsigned month) { return translate(L"#month_" + std::to_wstring(month)); }
std::wstring ordinalSuffix(unsigned day) { return translate(ordinalKey(day)); }
std::wstring hourSuffix(unsigned hour) { return translate(hour > 11 ? L"#hour_pm" : L"#hour_am"); }

std::wstring formatDateTime(const std::tm& local)
{
    const unsigned day = unsigned(local.tm_mday);
    const unsigned hour = unsigned(local.tm_hour);
    const unsigned minute = unsigned(local.tm_min);
    const unsigned shownHour = hour % 12 == 0 ? 12 : hour % 12;
    // tm_mon counts from 0, the locale keys from 1: March is 2 here and reads "#month_3".
    std::wstring text = monthName(unsigned(local.tm_mon + 1));
    text += L' ';
    text += std::to_wstring(day);
    text += ordinalSuffix(day);
    text += L", " + std::to_wstring(local.tm_year + 1900) + L", " + std::to_wstring(shownHour) + L':';
    if (minute < 10)
        text += L'0';
    // The suffix needs the 24-hour value: midnight is shown as 12, which hourSuffix would take for
    // pm.
    text += std::to_wstring(minute) + L' ' + hourSuffix(hour);
    return text;
}

std::wstring formatDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so no buffer is shared between threads.
    localtime_r(&now, &local);
    return formatDateTime(local);
}
