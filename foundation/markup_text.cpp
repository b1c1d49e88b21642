// Markup escaping and stripping, and the backslash escapes of data texts.
#include "foundation/markup_text.h"

std::wstring escapeHashes(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out += c;
        if (c == L'#')
            out += L'#';
    }
    return out;
}

void stripMarkup(size_t start, std::wstring_view text, std::wstring& out)
{
    while (start < text.size()) {
        const size_t open = text.find(L'#', start);
        const size_t close = open == text.npos ? open : text.find(L'#', open + 1);
        if (close == text.npos) {
            out.append(text.substr(start));
            return;
        }
        out.append(text.substr(start, open - start));
        if (close == open + 1)
            out += L'#';
        start = close + 1;
    }
}

void unescapeText(std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c != L'\\' || i + 1 == text.size()) {
            out += c;
            ++i;
            continue;
        }
        switch (text[i + 1]) {
        case L'n': out += L'\n'; i += 2; break;
        case L'r': out += L'\r'; i += 2; break;
        case L't': out += L"#tab#"; i += 2; break;
        default: ++i; // drop the backslash; the next character is read again and may start an escape itself
        }
    }
    text = std::move(out);
}
