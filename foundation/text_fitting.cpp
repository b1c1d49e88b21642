// Fitting text to a width by per-character measuring.
#include "foundation/text_fitting.h"

namespace {

// How many leading code units of `text` fit into `budget`; the budget shrinks by what they take.
size_t fittingCount(std::wstring_view text, const MeasureCodeUnit& measure, unsigned& budget)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned w = measure(text[i]);
        if (w > budget)
            return i;
        budget -= w;
    }
    return text.size();
}

struct Fit {
    std::wstring fitted, rest;
    bool cut = false;
};

Fit fitCodeUnits(std::wstring_view text, const MeasureCodeUnit& measure, unsigned width, std::wstring_view suffix)
{
    if (text.empty())
        return {};
    unsigned budget = width;
    const size_t suffixFits = fittingCount(suffix, measure, budget);
    if (suffixFits < suffix.size())
        return {std::wstring(suffix.substr(0, suffixFits)), std::wstring(text), true};
    const size_t textFits = fittingCount(text, measure, budget);
    std::wstring fitted(text.substr(0, textFits));
    fitted.append(suffix);
    return {std::move(fitted), std::wstring(text.substr(textFits)), textFits < text.size()};
}

}

bool fitTextToWidth(std::wstring_view text, const MeasureCodeUnit& measure, unsigned width, std::wstring& fitted,
                    std::wstring* rest, std::wstring_view suffix)
{
    // Built aside first: a caller may pass views of the very strings that receive the results.
    Fit fit = fitCodeUnits(text, measure, width, suffix);
    fitted = std::move(fit.fitted);
    if (rest)
        *rest = std::move(fit.rest);
    return fit.cut;
}
