// Splitting value and function lists, and reading "Name[formula]" items.
#include "design/effects/internal/list_items.h"

#include "foundation/tokenizer.h"

// Cuts a list into its parts and, separately, takes one part apart into a name and a formula text.
// The splitter follows bracket depth, so with square brackets "A, B[1,2],,C" gives "A", "B[1,2]"
// and "C". The item parser first has scanItem check the bracket order and find the end, then trims
// and cuts. The functions share no state.
void splitOutsideBrackets(const std::wstring& text, wchar_t open, wchar_t close, std::vector<std::wstring>& out)
{
    out.clear();
    int depth = 0;
    size_t start = 0;
    auto take = [&](size_t end) {
        const std::wstring_view part = trimBlanks(std::wstring_view(text).substr(start, end - start));
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // A closing bracket at depth 0 counts as plain text; a negative depth would stop later
        // commas from splitting. An opening one that is never closed keeps the rest together as
        // one part.
        if (text[i] == open)
            ++depth;
        else if (text[i] == close && depth > 0)
            --depth;
        else if (text[i] == L',' && depth == 0)
            take(i);
    }
    // The last part has no comma behind it. After a trailing comma `start` equals the text's size,
    // which substr still accepts, and the empty part is dropped.
    take(text.size());
}

namespace {

// Where the item ends: at a ',' outside the brackets, else at the end. False for a malformed part.
bool scanItem(const std::wstring& part, size_t& end)
{
    bool opened = false, closed = false;
    end = part.size();
    for (size_t i = 0; i < part.size(); ++i) {
        const wchar_t c = part[i];
        if (c == L'[') {
            // `opened` is never reset, so a second '[' rejects the part even after a ']': both
            // "A[[1]]" and "A[1][2]" fail.
            if (opened)
                return false;
            opened = true;
        } else if (c == L']') {
            if (!opened)
                return false;
            closed = true;
        } else if (c == L',' && (!opened || closed)) {
            if (i == 0)
                return false;
            end = i;
            return true;
        }
    }
    return true;
}

} // namespace

bool parseSubSysListItem(const std::wstring& part, std::wstring& name, std::wstring& formulaText)
{
    size_t end = 0;
    if (part.empty() || !scanItem(part, end))
        return false;
    // Whatever follows the ending comma is ignored: "A[1],B" is read as "A[1]".
    const std::wstring item(trimBlanks(std::wstring_view(part).substr(0, end)));
    if (item.empty() || item[0] == L'[')
        return false;
    const size_t open = item.find(L'[');
    if (open == std::wstring::npos) {
        name = item;
        formulaText = L"0";
        return true;
    }
    name = std::wstring(trimBlanks(std::wstring_view(item).substr(0, open)));
    const size_t close = item.rfind(L']');
    formulaText = close == std::wstring::npos || close < open
                      ? std::wstring()
                      : std::wstring(trimBlanks(std::wstring_view(item).substr(open + 1, close - open - 1)));
    if (formulaText.empty())
        formulaText = L"0";
    return true;
}
