// Loading and looking up the locale table.
#include "foundation/localisation.h"

#include <map>
#include <vector>

#include "foundation/log.h"
#include "foundation/markup_text.h"
#include "foundation/paths.h"
#include "foundation/skipped_lines.h"
#include "foundation/text_file.h"
#include "foundation/thread_data.h"
#include "foundation/tokenizer.h"

namespace {

// Process-wide; written only by loads on the main thread, read lock-free by every thread.
std::map<std::wstring, std::wstring, std::less<>> localeTable;

// Removes a final '\' and reports whether there was one: the text then continues on the next line.
bool takeContinuation(std::wstring& text)
{
    if (text.empty() || text.back() != L'\\')
        return false;
    text.pop_back();
    return true;
}

// A text written in double quotes keeps the blanks just inside them.
void takeQuotes(std::wstring& text)
{
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
}

// Stores the entries of the lines. A continuation line is taken whole, ':' and all, and appended to its entry's
// text without a separator. Lines that are no entry (random bytes, another kind of file) are counted and reported
// in one line.
void storeLocaleLines(const std::vector<NumberedLine>& lines, const std::string& path)
{
    SkippedLines skipped(path, "L001");
    std::wstring* continued = nullptr; // the entry the next line continues, if any
    for (const NumberedLine& numbered : lines) {
        const std::wstring& line = numbered.text;
        if (continued) {
            std::wstring piece = line;
            const bool more = takeContinuation(piece);
            unescapeText(piece);
            *continued += piece;
            if (!more)
                continued = nullptr;
            continue;
        }
        std::wstring key, text;
        if (!splitKeyValue(line, key, text)) {
            skipped.skip(numbered.line);
            continue;
        }
        const bool more = takeContinuation(text);
        if (!more)
            takeQuotes(text);
        unescapeText(text);
        std::wstring& entry = localeTable[key]; // map entries stay put while others are added
        entry = std::move(text);
        continued = more ? &entry : nullptr;
    }
    skipped.report("'key: text' entries");
}

}

bool loadLocaleFile(const std::string& path, bool clear)
{
    std::vector<NumberedLine> lines;
    if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, lines)) {
        logError("Unabled to load locale file %s\n", path.c_str());
        return false;
    }
    if (clear)
        localeTable.clear();
    storeLocaleLines(lines, path);
    return true;
}

void loadLocaleTables(const std::string& language, const std::string& folder)
{
    loadLocaleFile(joinPath(folder, "english.txt"), true);
    if (language != "english")
        loadLocaleFile(joinPath(folder, language + ".txt"), false);
}

const std::wstring& translate(std::wstring_view key)
{
    const auto it = localeTable.find(key);
    if (it != localeTable.end())
        return it->second;
    // Copied aside first: the key may be a view of this very buffer (a miss translated again).
    std::wstring miss(key);
    std::wstring& buffer = threadData().translateBuffer;
    buffer.swap(miss);
    return buffer;
}

bool checkLocalize(std::wstring& text)
{
    if (text.empty() || text.front() != L'#')
        return false;
    const auto it = localeTable.find(text);
    if (it != localeTable.end())
        text = it->second;
    return true;
}

std::string pickDefaultLocale()
{
    return fileExistsNoCase("Locales/default_deutsch.txt") ? "deutsch" : "english";
}
