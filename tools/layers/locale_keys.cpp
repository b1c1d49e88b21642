// The rule on text keys, read line by line as the include rule is (no regex: it runs on every build).
#include "tools/layers/locale_keys.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace qvlayers {
namespace {

bool keyChar(char c)
{
    // Compared by range rather than with isalnum, so the C locale has no say and a char with a
    // negative value (a byte of UTF-8 text) simply fails.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool wholeKey(std::string_view text)
{
    // The size test guards text[0] and refuses a bare "#": "#RES_1" is a whole key, "#two words"
    // is not.
    return text.size() > 1 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), keyChar);
}

// Adds the keys of a texts file ("#key: text"; a text ending in '\' goes on over the next line, which is no key).
void readKeys(const fs::path& file, std::set<std::string>& keys)
{
    // A file that does not open yields no lines, so a mod without texts of its own adds nothing.
    std::ifstream in(file);
    std::string line;
    bool continued = false;
    while (std::getline(in, line)) {
        // Stripped before the '\' test below, which would otherwise miss a continuation followed
        // by a carriage return or blanks.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        // The flag is renewed on continuation lines too, so a text can run over several: of "#A:
        // x\", "#B: y\" and "#C: z" in a row only #A is a key, and the line after them is read
        // afresh.
        const bool wasContinued = continued;
        continued = !line.empty() && line.back() == '\\';
        if (wasContinued)
            continue;
        const size_t start = line.find_first_not_of(" \t");
        const size_t colon = line.find(':');
        // A colon at `start` means an empty key; past this test colon - start cannot wrap.
        if (start == std::string::npos || colon == std::string::npos || colon <= start)
            continue;
        std::string_view key = std::string_view(line).substr(start, colon - start);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        if (wholeKey(key))
            keys.emplace(key);
    }
}

// The scripts below `tree`, sorted for a stable report.
std::vector<fs::path> scriptsBelow(const fs::path& tree)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // A tree that is absent sets `ec`, and the list stays empty instead of an exception ending the
    // check.
    for (fs::recursive_directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".as")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

void checkScript(const fs::path& root, const fs::path& file, const std::set<std::string>& keys,
                 std::vector<LayerViolation>& found)
{
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // Literals are jumped over whole, so a // inside one does not end the line.
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '/')
                break;
            if (text[at] != '"')
                continue;
            size_t end = at + 1;
            // An escape counts as two characters, so \" does not close the literal. A backslash at
            // the end of the line can carry `end` one past the size, hence the min below.
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            const std::string_view literal = std::string_view(text).substr(at + 1, std::min(end, text.size()) - at - 1);
            const size_t next = text.find_first_not_of(" \t", end + 1);
            // The '+' is looked for only on the literal's own line.
            const bool prefix =
                (next != std::string::npos && text[next] == '+') || (!literal.empty() && literal.back() == '_');
            if (wholeKey(literal) && !prefix && !keys.contains(std::string(literal)))
                found.push_back({file.lexically_relative(root).generic_string(), line, std::string(literal),
                                 "no line gives this key in the English texts"});
            // On the closing quote, which the loop's ++at then passes; left on `at`, it would be
            // taken for the opening of another literal.
            at = end;
        }
    }
}

} // namespace

std::vector<LayerViolation> checkLocaleKeys(const fs::path& root)
{
    std::vector<LayerViolation> found;
    std::set<std::string> keys;
    readKeys(root / "Locales" / "english.txt", keys);
    for (const char* tree : {"Game Data", "Maps"})
        for (const fs::path& file : scriptsBelow(root / tree))
            checkScript(root, file, keys, found);
    std::vector<fs::path> mods;
    std::error_code ec;
    for (fs::directory_iterator it(root / "Mods", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory())
            mods.push_back(it->path());
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(mods.begin(), mods.end());
    for (const fs::path& mod : mods) {
        // A fresh copy for each mod: its keys serve its own scripts, and neither another mod's nor
        // the game's can lean on them.
        std::set<std::string> modKeys = keys;
        readKeys(mod / "Locales" / "english.txt", modKeys);
        for (const fs::path& file : scriptsBelow(mod))
            checkScript(root, file, modKeys, found);
    }
    return found;
}

}
