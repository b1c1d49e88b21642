// Splitting text lines of data files: key and value, separated lists, blank-separated tokens, quotes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The blank set of every trim in the data-file readers: blank, tab, LF and CR.
inline constexpr std::wstring_view blankSet = L" \t\n\r";

// The text without blanks, tabs, LF and CR at either end.
std::wstring_view trimBlanks(std::wstring_view text);
std::string_view trimBlanks(std::string_view text);

// False when the line holds no ':'. Otherwise the key is the text before the first ':', the value what follows,
// both trimmed (so a value may hold further ':').
bool splitKeyValue(std::wstring_view line, std::wstring& key, std::wstring& value);
bool splitKeyValue(std::string_view line, std::string& key, std::string& value);

// Splits at every `separator`; each part is trimmed and kept only when something is left. Clears `out` first and
// returns the number of parts.
int splitString(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& out);

// The token without its enclosing double (or single) quotes; the closing quote may be missing. An empty token
// leaves `out` untouched. With `trim` the result is also trimmed.
void stripQuotes(std::wstring& out, std::wstring_view token, bool trim);

enum TokenizeFlags : unsigned {
    TOKENIZE_QUOTED_RUNS = 1,  // a double-quoted run is one token, blanks and all
    TOKENIZE_STRIP_QUOTES = 2, // quoted tokens lose their quotes (stripQuotes)
    TOKENIZE_TRIM_QUOTED = 4,  // ... and are trimmed inside them
};
// Appends the blank- and tab-separated tokens of the line to `out` (which is not cleared) and returns its size.
// Without TOKENIZE_STRIP_QUOTES a quoted token keeps its opening quote but not its closing one. An unclosed quoted
// run ends at the end of the line.
int tokenizeLine(std::wstring_view line, std::vector<std::wstring>& out, unsigned flags);

// Splits at `separator` except inside double-quoted runs. A part keeps the opening quote of its run but not the
// closing one, and text after a closing quote starts a new part. With `trim` parts are trimmed and empty ones
// dropped; without it every part of at least one code unit is kept as it is. Clears `out` and returns its size.
int splitQuoted(std::wstring_view text, wchar_t separator, std::vector<std::wstring>& out, bool trim);

// A text of two or more code units that begins with '"' loses that quote and a closing '"'; others are copied.
std::wstring unquote(std::wstring_view text);
