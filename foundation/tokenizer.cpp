// Line splitters and the tokenizer of the data-file loaders.
#include "foundation/tokenizer.h"

namespace {

// Cuts single text lines into pieces for wide and narrow callers. Every trim goes through one
// template, and both key/value overloads share another. The list splitters scan for separators,
// while the tokenizer walks characters with a three-state machine and leaves quote removal to the
// stripping function. Work is done on views into the caller's text, and characters are copied only
// when a result is stored in a string.
template <class Char>
std::basic_string_view<Char> trimSet(std::basic_string_view<Char> text)
{
    auto isBlank = [](Char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0, end = text.size();
    // An all-blank text stops with begin equal to end, so the second loop does not run and the
    // result is empty.
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

template <class Char>
bool splitAtColon(std::basic_string_view<Char> line, std::basic_string<Char>& key, std::basic_string<Char>& value)
{
    const size_t colon = line.find(Char(':'));
    if (colon == line.npos)
        return false;
    key = trimSet(line.substr(0, colon));
    value = trimSet(line.substr(colon + 1));
    return true;
}

bool isQuote(wchar_t c) { return c == L'"' || c == L'\''; }

enum class TokenState { Between, InWord, InQuotes };

}

std::wstring_view trimBlanks(std::wstring_view text) { return trimSet(text); }
std::string_view trimBlanks(std::string_view text) { return trimSet(text); }

bool splitKeyValue(std::wstring_view line, std::wstring& key, std::wstring& value)
{
    return splitAtColon(line, key, value);
}

bool splitKeyValue(std::string_view line, std::string& key, std::string& value)
{
    return splitAtColon(line, key, value);
}

int splitString(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& out)
{
    out.clear();
    size_t start = 0;
    // A trailing separator leaves start equal to the size, which gives one last empty part that is
    // dropped; "a,,b" yields two parts.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == text.npos)
            end = text.size();
        const std::wstring_view part = trimBlanks(text.substr(start, end - start));
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    }
    return int(out.size());
}

void stripQuotes(std::wstring& out, std::wstring_view token, bool trim)
{
    if (token.empty())
        return;
    if (isQuote(token.front())) {
        const wchar_t quote = token.front();
        token.remove_prefix(1);
        // Only the same kind of quote closes the token: 'a" becomes a" with its last character
        // kept.
        if (!token.empty() && token.back() == quote)
            token.remove_suffix(1);
    }
    out = trim ? trimBlanks(token) : token;
}

int tokenizeLine(std::wstring_view line, std::vector<std::wstring>& out, unsigned flags)
{
    const bool quotedRuns = flags & TOKENIZE_QUOTED_RUNS;
    TokenState state = TokenState::Between;
    size_t start = 0;
    // An empty pair "" still yields a token: the run is the lone opening quote, which stripping
    // turns into an empty string.
    auto finishQuoted = [&](size_t end) {
        const std::wstring_view run = line.substr(start, end - start); // opening quote included, closing not
        if (flags & TOKENIZE_STRIP_QUOTES) {
            std::wstring token;
            stripQuotes(token, run, flags & TOKENIZE_TRIM_QUOTED);
            out.push_back(std::move(token));
        } else {
            out.emplace_back(run);
        }
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        // Inside quotes a blank changes nothing, so it stays part of the run.
        if (c == L' ' || c == L'\t') {
            if (state == TokenState::InWord) {
                out.emplace_back(line.substr(start, i - start));
                state = TokenState::Between;
            }
        } else if (c == L'"' && quotedRuns) {
            if (state == TokenState::InQuotes) {
                finishQuoted(i);
                state = TokenState::Between;
                continue;
            }
            // A quote in the middle of a word ends that word first: ab"c d" gives ab and then the
            // quoted run.
            if (state == TokenState::InWord)
                out.emplace_back(line.substr(start, i - start));
            state = TokenState::InQuotes;
            start = i;
        } else if (state == TokenState::Between) {
            state = TokenState::InWord;
            start = i;
        }
    }
    if (state == TokenState::InWord)
        out.emplace_back(line.substr(start));
    else if (state == TokenState::InQuotes)
        finishQuoted(line.size());
    return int(out.size());
}

int splitQuoted(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& out, bool trim)
{
    out.clear();
    // Not zero-terminated, so the search below passes the length 2 explicitly.
    const wchar_t stops[] = {separator, L'"'};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(std::wstring_view(stops, 2), start);
        if (end == text.npos)
            end = text.size();
        else if (text[end] == L'"') {
            // Text before the quote stays in the same part: with a comma as separator, a"b,c"d,e
            // gives a"b,c then d then e.
            end = text.find(L'"', end + 1); // separators inside the run do not split
            if (end == text.npos)
                end = text.size();
        }
        std::wstring_view part = text.substr(start, end - start);
        if (trim)
            part = trimBlanks(part);
        // A separator right after a closing quote produces an empty part here, which must not be
        // stored.
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    }
    return int(out.size());
}

std::wstring unquote(std::wstring_view text)
{
    // The minimum of two keeps back() valid once the first quote is gone; a lone quote is returned
    // as it is.
    if (text.size() >= 2 && text.front() == L'"') {
        text.remove_prefix(1);
        if (text.back() == L'"')
            text.remove_suffix(1);
    }
    return std::wstring(text);
}
