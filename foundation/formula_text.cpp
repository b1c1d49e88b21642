// Small text helpers the formula files share: log-safe names and operator texts.
#include "foundation/internal/formula_internal.h"
#include "foundation/text_convert.h"

namespace formula_detail {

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
