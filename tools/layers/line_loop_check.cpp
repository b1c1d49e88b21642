// A line loop's tell-tale calls, found in each line's code (its comments and string literals blanked out).
#include "tools/layers/line_loop_check.h"

#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace qvlayers {
namespace {

// The line with string and character literals' contents and a "//" comment blanked (a literal keeps its quotes, so
// that a delimiter argument still reads as one). A block comment is not followed across lines: the tree writes none
// around code.
std::string codeOf(const std::string& line)
{
    std::string code = line;
    char quote = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quote) {
            if (c == '\\' && i + 1 < code.size()) {
                code[i] = code[i + 1] = ' ';
                ++i;
            } else if (c == quote) {
                quote = 0;
            } else {
                code[i] = ' ';
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            code.erase(i);
            break;
        }
    }
    return code;
}

// The call's arguments at top level, from just after its '(' in the original line; false when they do not close on
// the line.
bool callArguments(const std::string& line, const std::string& code, size_t open, std::vector<std::string>& out)
{
    out.assign(1, std::string());
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth-- == 0)
                return true;
        } else if (c == ',' && depth == 0) {
            out.emplace_back();
            continue;
        }
        out.back() += line[i];
    }
    return false;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether a getline call whose '(' ends at `open` reads up to the line end.
bool readsToLineEnd(const std::string& line, const std::string& code, size_t open)
{
    std::vector<std::string> arguments;
    if (!callArguments(line, code, open, arguments) || arguments.size() < 3)
        return true;
    const std::string delimiter = trimmed(arguments[2]);
    return delimiter == "'\\n'" || delimiter == "L'\\n'";
}

std::string lineLoopIn(const std::string& line)
{
    static const std::regex call(R"((^|[^\w])(fgetws|fgets|getline)\s*\()");
    const std::string code = codeOf(line);
    for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
        const std::string name = (*it)[2];
        const size_t open = size_t(it->position() + it->length());
        if (name != "getline" || readsToLineEnd(line, code, open))
            return name;
    }
    return {};
}

}

std::vector<LayerViolation> findPrivateLineLoops(const fs::path& root, const std::vector<std::string>& folders)
{
    std::vector<LayerViolation> found;
    for (const std::string& folder : folders) {
        std::error_code error;
        if (folder == "foundation" || !fs::is_directory(root / folder, error))
            continue;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (!it->is_regular_file(error) || (path.extension() != ".cpp" && path.extension() != ".h"))
                continue;
            std::ifstream in(path);
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                const std::string name = lineLoopIn(text);
                if (!name.empty())
                    found.push_back({path.lexically_relative(root).generic_string(), line, text,
                                     "splits a text file into lines with " + name + " by itself: read it through "
                                     "foundation's line readers (KeyValueFile, readTextLinesNumbered)"});
            }
        }
    }
    return found;
}

}
