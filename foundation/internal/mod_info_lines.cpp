// Line reading for modinfo.txt, bounded so that a huge or endless file cannot exhaust memory.
#include "foundation/internal/mod_info_lines.h"

#include <fstream>

namespace {

// Takes the file in one bounded read, cuts the buffer at each LF or CR and passes the pieces to
// keepLine, which strips comments and blanks and drops what is left empty. splitModInfoLine later
// parts one kept line, using the same trimming.
constexpr const char* blanks = " \t\n\r";

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void keepLine(std::string line, std::vector<std::string>& lines)
{
    // Cut before trimming, so "Name: x // note" ends as "Name: x" without the blank before the
    // slashes.
    if (std::size_t comment = line.find("//"); comment != std::string::npos)
        line.resize(comment);
    line = trimmed(line);
    if (!line.empty())
        lines.push_back(std::move(line));
}

}

bool readModInfoLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string text(modInfoReadLimit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    // Checked before the clear, so a failed read leaves the caller's lines alone.
    if (text.size() < 2)
        return false;
    lines.clear();
    std::size_t start = 0;
    // A text ending in a line break gives one last empty piece, as does the gap inside CR LF;
    // keepLine drops both.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\n\r", start);
        if (end == std::string::npos)
            end = text.size();
        keepLine(text.substr(start, end - start), lines);
        start = end + 1;
    }
    return true;
}

bool splitModInfoLine(const std::string& line, std::string& key, std::string& value)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    key = trimmed(line.substr(0, colon));
    value = trimmed(line.substr(colon + 1));
    return true;
}
