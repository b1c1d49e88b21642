// Lists in data-file values: parts split at the commas outside brackets, and "Name[formula]" items.
#pragma once
#include <string>
#include <vector>

// Splits at every ',' that is not inside `open` ... `close` (nesting counted); parts are trimmed and empty ones
// dropped. Clears `out` first.
void splitOutsideBrackets(const std::wstring& text, wchar_t open, wchar_t close, std::vector<std::wstring>& out);

// One list item "Name[formula]" of the Sub Systems and Effectors files: false for a rejected part (skipped without a
// message). Without brackets, or with empty ones, or with no ']', the formula text is "0".
bool parseSubSysListItem(const std::wstring& part, std::wstring& name, std::wstring& formulaText);
