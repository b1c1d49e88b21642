// The #include "path" directive of script files: finding, resolving and blanking each directive.
#include "script/internal/script_source.h"

#include "foundation/log.h"

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// A comment ends a directive: the end is its '/'.
bool startsComment(const std::string& text, size_t at)
{
    return text[at] == '/' && at + 1 < text.size() && (text[at + 1] == '*' || text[at + 1] == '/');
}

size_t directiveEnd(const std::string& text, size_t hash)
{
    size_t end = hash + 1;
    while (end < text.size() && !isLineEnd(text[end]) && !startsComment(text, end))
        ++end;
    return end;
}

void includeFile(ScriptSource& source, const std::string& pathText, int line)
{
    const std::string path = resolveIncludePath(source.openPath, pathText, line);
    if (path.empty())
        return;
    ScriptSourceProblem problem;
    ScriptSource* included = getScriptSource(path, problem);
    if (!included) {
        if (problem.file == FileProblem::missing)
            logError("AS Error: #include \"%s\"\n File Does Not Exist\n Line: %i\n", path.c_str(), line);
        else
            logError("AS Error: #include \"%s\"\n The file %s\n Line: %i\n", path.c_str(), problem.text(), line);
        return;
    }
    // A file that includes itself, directly or through others, is added once: the include changes nothing, but
    // the writer most likely meant another file.
    if (included->expanding)
        logWarning("AS Warning: #include \"%s\"\n Include cycle: the file is being included already\n Line: %i\n",
                   path.c_str(), line);
    source.includes.push_back(included);
}

// Handles the directive at `hash` when it is an include; returns where the scan for the next line goes on.
// Anything that is not a well-formed include stays in the text for the compiler to report.
size_t handleDirective(ScriptSource& source, size_t hash, int line)
{
    std::string& text = source.text;
    const size_t end = directiveEnd(text, hash);
    if (text.compare(hash + 1, 7, "include") != 0)
        return hash + 1;
    const size_t open = text.find('"', hash + 8);
    if (open == std::string::npos || open >= end)
        return hash + 1;
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos || close >= end || close == open + 1)
        return hash + 1;
    includeFile(source, text.substr(open + 1, close - open - 1), line);
    // Blanked, not removed: the file keeps its line count, and a trailing comment stays.
    text.replace(hash, end - hash, end - hash, ' ');
    return close + 1;
}

} // namespace

size_t nextScriptLine(const std::string& text, size_t position, int& line)
{
    bool newlineSeen = false;
    bool inBlockComment = false;
    for (size_t at = position; at < text.size(); ++at) {
        const char c = text[at];
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (c == '\n') {
            ++line;
            newlineSeen = true;
        } else if (c == '\r') {
            newlineSeen = true;
        } else if (c == '/' && next == '*') {
            inBlockComment = true;
            ++at;
        } else if (c == '*' && next == '/' && inBlockComment) {
            inBlockComment = false;
            ++at;
            if (newlineSeen)
                return at + 1 < text.size() ? at + 1 : std::string::npos;
        } else if (newlineSeen) {
            return at;
        }
    }
    return std::string::npos;
}

void expandIncludes(ScriptSource& source)
{
    const std::string& text = source.text;
    int line = 1;
    size_t position = 0;
    while (position < text.size()) {
        size_t at = position;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at < text.size() && text[at] == '#')
            at = handleDirective(source, at, line);
        position = nextScriptLine(text, at, line);
    }
}
