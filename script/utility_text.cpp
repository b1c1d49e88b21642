// The script utility interface's number and text formatting.
#include "script/utility_text.h"

#include <algorithm>
#include <cstdio>

#include "foundation/number_display.h"
#include "foundation/text_convert.h"

std::wstring floatText(float value, unsigned digits)
{
    char text[512];
    // digits is limited while still unsigned, so 4294967295 becomes 9 and not a negative
    // precision. The largest float has 39 digits before the point, so sign, point and 9 decimals
    // still fit easily.
    std::snprintf(text, sizeof text, "%0.*f", int(std::min(digits, 9u)), double(value));
    return toWide(text);
}

std::wstring niceFloatText(float value, unsigned digits)
{
    std::wstring text = floatText(value, digits);
    // Without a decimal point the zeros are significant: 100 with 0 digits must stay "100".
    if (text.find(L'.') != std::wstring::npos) {
        const size_t first = text.find_first_not_of(L'0');
        const size_t last = text.find_last_not_of(L'0');
        // "0.250000" becomes ".25", and "0.000000" becomes ".", which loses its point below and
        // ends as "0". A minus sign stops the left trim, so -0.5 gives "-0.5".
        text = first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
    }
    return text.empty() ? L"0" : text;
}

std::wstring standardizedText(float value)
{
    float scaled = 0;
    const wchar_t* prefix = siPrefix(value, scaled);
    // Decimals are chosen before rounding, so a scaled 9.999 prints as "10.00".
    const int decimals = scaled < 10 ? 2 : scaled < 100 ? 1 : 0;
    char text[128];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(scaled));
    return toWide(text) + prefix;
}

std::wstring withoutTags(std::wstring_view text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'#') {
            out += text[i];
            continue;
        }
        // Tested before the search for a closing '#', which would otherwise take "##" as an empty
        // tag and drop it.
        if (i + 1 < text.size() && text[i + 1] == L'#') {
            out += L'#';
            ++i;
            continue;
        }
        const size_t close = text.find(L'#', i + 1);
        if (close == std::wstring_view::npos)
            break;
        // Stops on the closing '#'; the loop's ++i then steps past it.
        i = close;
    }
    return out;
}

std::wstring hullNameText(std::wstring_view text)
{
    std::wstring out(text);
    // Replaces characters one for one, so the length stays the same: "A/B#1" gives "A-B+1".
    for (wchar_t& c : out) {
        if (c == L'\\' || c == L'/' || c == L'|')
            c = L'-';
        else if (c == L'\n' || c == L'\r' || c == L'\t')
            c = L' ';
        else if (c == L'#')
            c = L'+';
    }
    return out;
}
