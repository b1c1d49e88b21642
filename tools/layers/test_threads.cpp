// The rule on tests' threads, read line by line as the include rule is (no regex: it runs on every build).
#include "tools/layers/test_threads.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace fs = std::filesystem;

namespace qvlayers {
namespace {

bool identifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line's code: what a // comment follows is cut, and string and character literals are emptied (a test that
// writes a planted source as text runs no thread).
std::string codeOf(std::string_view line)
{
    std::string code;
    for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '/' && at + 1 < line.size() && line[at + 1] == '/')
            break;
        code += c;
        const bool digitSeparator = c == '\'' && code.size() > 1 && identifierChar(code[code.size() - 2]);
        if ((c != '"' && c != '\'') || digitSeparator)
            continue;
        for (++at; at < line.size() && line[at] != c; ++at)
            if (line[at] == '\\')
                ++at;
        code += c;
    }
    return code;
}

// The raw thread name the line uses ("std::thread" or "std::jthread"), or empty. A name followed by :: is one of
// the class's members (std::thread::id, std::thread::hardware_concurrency), which start no thread.
std::string_view rawThreadIn(std::string_view text)
{
    const std::string line = codeOf(text);
    for (std::string_view name : {std::string_view("std::thread"), std::string_view("std::jthread")}) {
        for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
            const size_t end = at + name.size();
            if (at > 0 && (identifierChar(line[at - 1]) || line[at - 1] == ':'))
                continue;
            if (end < line.size() && (identifierChar(line[end]) || line.compare(end, 2, "::") == 0))
                continue;
            return name;
        }
    }
    return {};
}

} // namespace

std::vector<LayerViolation> checkTestThreads(const fs::path& root)
{
    std::vector<LayerViolation> found;
    const fs::path tests = root / "tests", support = tests / "support";
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(tests, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path() == support) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && (it->path().extension() == ".h" || it->path().extension() == ".cpp"))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end()); // a stable report
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            const std::string_view name = rawThreadIn(text);
            if (!name.empty())
                found.push_back({file.lexically_relative(root).generic_string(), line, std::string(name),
                                 "a test starts its threads as qvtest::TestThread (tests/support/test_thread.h)"});
        }
    }
    return found;
}

}
