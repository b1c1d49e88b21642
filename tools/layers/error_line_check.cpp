// The hand-made "file(line)" head, found by its format string: a literal that opens with a string and a number in
// brackets. Mid-text mentions ("  In: %s(%i)") are a call stack or a place inside a message, not a data line.
#include "tools/layers/error_line_check.h"

#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace qvlayers {

std::vector<LayerViolation> findHandMadeDataLines(const fs::path& root, const std::vector<std::string>& folders)
{
    static const std::regex head(R"(L?"%l?s\(%[diu]\))");
    std::vector<LayerViolation> found;
    for (const std::string& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(root / folder, error))
            continue;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (!it->is_regular_file(error) || (path.extension() != ".cpp" && path.extension() != ".h"))
                continue;
            const std::string relative = path.lexically_relative(root).generic_string();
            if (relative == "foundation/log.cpp")
                continue;
            std::ifstream in(path);
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                if (std::regex_search(text, head))
                    found.push_back({relative, line, text, "formats a data file's \"file(line)\" head by hand: "
                                                           "call logDataError, logDataWarning or logDataLine"});
            }
        }
    }
    return found;
}

}
