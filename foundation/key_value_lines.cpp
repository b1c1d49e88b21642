// Reading a numbered key/value file, and the walk over its kept lines.
#include "foundation/key_value_lines.h"

#include <algorithm>

#include "foundation/log.h"

// Loads numbered lines from disk or memory, removes overlong ones once, then serves them through
// take() to the walks in the header. All walks share the cursor `next`, so a block read inside a
// walk also moves the outer walk on.
bool KeyValueFile::read(const std::string& filePath, const unsigned flags, const size_t maxBytes)
{
    path = filePath;
    lines.clear();
    next = 0;
    if (!readTextLinesNumbered(path, flags, lines, maxBytes))
        return false;
    dropLongLines();
    return true;
}

void KeyValueFile::readText(const std::string& fileName, const std::wstring_view text, const unsigned flags)
{
    path = fileName;
    next = 0;
    splitTextLinesNumbered(text, flags, lines);
    dropLongLines();
}

void KeyValueFile::dropLongLines()
{
    const auto isLong = [](const NumberedLine& l) { return l.text.size() > dataLineLengthLimit; };
    const auto first = std::find_if(lines.begin(), lines.end(), isLong);
    if (first == lines.end())
        return;
    const int firstLine = first->line;
    const auto kept = std::remove_if(first, lines.end(), isLong);
    const long count = long(lines.end() - kept);
    lines.erase(kept, lines.end());
    logDataError(path.c_str(), firstLine, "Ln001", "Skipped %li line(s) longer than %zu characters", count,
                 dataLineLengthLimit);
}

bool KeyValueFile::take(KeyValueLine& at)
{
    if (next >= lines.size())
        return false;
    const NumberedLine& l = lines[next++];
    at.file = path.c_str();
    at.line = l.line;
    at.text = &l.text;
    at.keyed = splitKeyValue(l.text, at.key, at.value);
    if (!at.keyed) {
        // A walk reuses one KeyValueLine, so a line without ':' must not show the previous line's
        // key.
        at.key.clear();
        at.value.clear();
    }
    return true;
}
