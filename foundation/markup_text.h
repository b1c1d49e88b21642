// The rich-text markup character '#' and the escapes of data texts: doubling, stripping and resolving them.
#pragma once
#include <string>
#include <string_view>

// The text with every '#' doubled, so that rich text shows it as written.
std::wstring escapeHashes(std::wstring_view text);

// Appends the text from `start` on without its markup: a tag ('#', tag text, '#') is dropped, "##" becomes one
// '#', and a lone '#' with no partner after it is kept. Nothing is appended when `start` is past the end.
void stripMarkup(size_t start, std::wstring_view text, std::wstring& out);

// Resolves the backslash escapes of locale and description texts in place: "\n" a line feed, "\r" a carriage
// return, "\t" the rich-text tab tag "#tab#"; a backslash before any other character is removed and the character
// kept; a backslash at the very end stays. A character freed by a removed backslash is read again, so "\\n" gives a
// line feed, not a backslash and an 'n'.
void unescapeText(std::wstring& text);
