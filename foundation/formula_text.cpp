// Small text helpers the formula files share: decimal reading, log-safe names, operator texts.
#include "foundation/internal/formula_internal.h"
#include "foundation/text_convert.h"

namespace formula_detail {

float readDecimal(std::wstring_view text)
{
    float value = 0;
    int places = 0;
    bool negative = false, inFraction = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            value = float(double(value) * 10.0);
            value = float(value + float(c - L'0'));
            if (inFraction)
                ++places;
        } else if (c == L'.' && !inFraction) {
            inFraction = true;
        } else if (c == L',') {
            continue;
        } else if (c == L'-' && i == 0) {
            negative = true;
        } else {
            break;
        }
    }
    if (negative)
        value = -value;
    for (; places > 0; --places)
        value = float(double(value) / 10.0);
    return value;
}

std::string narrow(std::wstring_view text) { return toNarrow(text); }

std::wstring_view operatorText(const formulaSection& item)
{
    if (item.kind == FI_MATH && item.code >= 0 && item.code < int(std::size(mathOpTexts)))
        return mathOpTexts[item.code];
    if (item.kind == FI_LOGIC && item.code >= 0 && item.code < int(std::size(logicOpTexts)))
        return logicOpTexts[item.code];
    return L"?";
}

}
