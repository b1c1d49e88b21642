// The empire name and colour pools and their data files.
#include "empire/internal/empire_pools.h"

#include "empire/empire_registry.h"

#include <iterator>
#include <set>

#include "app/data_discovery.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/skipped_lines.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace {

const char* const namesFile = "Game Data/EmpireNames.txt";
const char* const colorsFile = "Game Data/EmpireColors.txt";

// The same pool colours are kept twice: the set merges duplicates and shrinks as colours are
// picked, while the list keeps file order and duplicates and is not shortened by picks. Special
// colours go into neither.
struct Pools {
    std::vector<std::wstring> names;
    std::set<uint32_t> colorPool;
    std::vector<uint32_t> specialColors;
    std::vector<uint32_t> colorList;
};

// Built on the first call, so it does not depend on the order in which the program's static
// objects are set up.
Pools& pools()
{
    static Pools p;
    return p;
}

// The active mod's copy first, then the base game's; the path read goes to `used`.
bool readDataLines(const char* file, std::vector<NumberedLine>& lines, std::string& used)
{
    used = resolveDataPath(file);
    if (readTextLinesNumbered(used, TEXT_TRIM | TEXT_CUT_COMMENTS, lines))
        return true;
    // `used` must name the file actually read, because later warnings about its lines quote that
    // path.
    used = file;
    return readTextLinesNumbered(used, TEXT_TRIM | TEXT_CUT_COMMENTS, lines);
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; callers must test for -1
// before shifting.
int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// A two-character token as a byte, a character that is no hexadecimal digit counting 0; any other token is 0.
uint32_t colorByte(const std::wstring& token, const std::string& path, int line)
{
    // "7F" gives 7 << 4 | 15 = 127. "G1" is logged and gives 1, since only the bad digit counts 0;
    // "F" is logged and gives 0 because of its length.
    const bool twoDigits = token.size() == 2 && hexDigit(token[0]) >= 0 && hexDigit(token[1]) >= 0;
    if (!twoDigits)
        logDataWarning(path.c_str(), line, "EC002", "'%ls' is not a two-digit hexadecimal byte\n", token.c_str());
    if (token.size() != 2)
        return 0;
    const int high = hexDigit(token[0]), low = hexDigit(token[1]);
    return uint32_t((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
}

// The colour of a line, or false (logged) when the line does not hold exactly four tokens.
bool parseColorLine(const NumberedLine& line, const std::string& path, uint32_t& color)
{
    const std::vector<std::wstring> tokens = splitColorLine(line.text);
    if (tokens.size() != 4) {
        logDataError(path.c_str(), line.line, "EC001",
                     "A colour is four bytes (alpha, red, green, blue), not %i values\n", int(tokens.size()));
        return false;
    }
    color = 0;
    // The first token ends up in the highest byte: FF 80 00 10 becomes 0xFF800010. A bad byte is
    // only warned about in colorByte and does not reject the line.
    for (const std::wstring& token : tokens)
        color = color << 8 | colorByte(token, path, line.line);
    return true;
}

void readColorFile(Pools& p)
{
    std::vector<NumberedLine> lines;
    std::string path;
    if (!readDataLines(colorsFile, lines, path)) {
        logWarning("Could not read %s: empires take white\n", colorsFile);
        return;
    }
    for (size_t index = 0; index < lines.size(); ++index) {
        uint32_t color;
        if (!parseColorLine(lines[index], path, color))
            continue;
        // The index counts the lines read, not the colours accepted. If the first line is
        // malformed, the special empire gets no colour from the file and the second line still
        // goes to the pool.
        if (index == 0) {
            p.specialColors.push_back(color);
        } else {
            p.colorPool.insert(color);
            p.colorList.push_back(color);
        }
    }
}

} // namespace

void loadEmpireNames()
{
    Pools& p = pools();
    // Emptied before the read, so a failed read leaves no names from an earlier load.
    p.names.clear();
    std::vector<NumberedLine> lines;
    std::string path;
    if (!readDataLines(namesFile, lines, path)) {
        logWarning("Could not read %s: empires are nameless\n", namesFile);
        return;
    }
    // A line of random bytes or of another kind of file is no name: such lines are dropped and counted in one line.
    SkippedLines skipped(path, "EN002");
    for (NumberedLine& line : lines) {
        if (isNameText(line.text))
            p.names.push_back(std::move(line.text));
        else
            skipped.skip(line.line);
    }
    skipped.report("empire names");
    // Lines dropped as no names are covered by the report above; this error is for a file that
    // yielded neither names nor dropped lines.
    if (p.names.empty() && !skipped.skipped())
        logDataError(path.c_str(), 1, "EN001", "The file holds no empire names: every empire is named \"---\"");
}

void clearEmpireNamePool() { pools().names.clear(); }

// Takes the name out of the pool, so it comes up again only if the file repeats it or the pool is
// reloaded. Use randomEmpireName for a name that should stay available.
std::wstring pickRandomName()
{
    std::vector<std::wstring>& names = pools().names;
    if (names.empty())
        return L"---";
    const size_t at = size_t(rand15()) % names.size();
    // Moved out before the erase, which shifts the later names down over this slot.
    std::wstring name = std::move(names[at]);
    names.erase(names.begin() + std::ptrdiff_t(at));
    return name;
}

std::wstring randomEmpireName()
{
    const std::vector<std::wstring>& names = pools().names;
    return names.empty() ? L"---" : names[size_t(rand15()) % names.size()];
}

// Gives one of 4 × 6 = 24 combinations. The divisors 4 and 6 are the array lengths and must change
// with them.
std::wstring randomEmperorName()
{
    static const wchar_t* const titles[] = {L"Emperor", L"Empress", L"Sir", L"High Priest"};
    static const wchar_t* const names[] = {L"Amitor", L"Bailey", L"Cailan", L"Domanix", L"Elan'Dat", L"Fizkalo"};
    // Drawn in a statement of its own, so that the title takes the first random number and the
    // name the second; within one expression the order would be left to the compiler.
    const wchar_t* title = titles[rand15() % 4];
    return std::wstring(title) + L" " + names[rand15() % 6];
}

void loadEmpireColors()
{
    Pools& p = pools();
    p.colorPool.clear();
    p.colorList.clear();
    // The special empire takes the first line of this reading, not of an earlier one.
    p.specialColors.clear();
    readColorFile(p);
    // The two fallbacks are separate. A file with a single good line gives the special empire that
    // colour, and the pool gets white.
    if (p.colorPool.empty()) {
        p.colorPool.insert(0xFFFFFFFF);
        p.colorList.push_back(0xFFFFFFFF);
    }
    if (p.specialColors.empty())
        p.specialColors.push_back(0xFFFFFFFF);
}

// Each colour is handed out once until the pool runs dry; the next call then reloads the file, and
// colours start to repeat. That reload also rebuilds the colour list and the special colours.
uint32_t pickRandomColor()
{
    Pools& p = pools();
    if (p.colorPool.empty())
        loadEmpireColors(); // never leaves it empty
    auto at = p.colorPool.begin();
    // Set iterators move one element at a time, so the random offset is walked. The modulo keeps
    // it short of end(), which could not be read.
    std::advance(at, size_t(rand15()) % p.colorPool.size());
    // Copied first, because erasing the element invalidates the iterator.
    const uint32_t color = *at;
    p.colorPool.erase(at);
    return color;
}

uint32_t firstSpecialEmpireColor()
{
    const std::vector<uint32_t>& special = pools().specialColors;
    return special.empty() ? 0xFFFFFFFF : special.front();
}

// A reference to the live list: picks leave it alone, but loadEmpireColors empties and refills it,
// so do not hold iterators across a load.
const std::vector<uint32_t>& getEmpireColorList() { return pools().colorList; }

// White is not filled in here as loadEmpireColors does, so an unreadable file gives an empty list.
std::vector<uint32_t> empirePoolColorsInFileOrder()
{
    Pools fresh; // read apart from the game's pools, which the loader thread may be filling meanwhile
    readColorFile(fresh);
    return fresh.colorList;
}

size_t getEmpireColorPoolSize() { return pools().colorPool.size(); }

std::vector<uint32_t> empireColorPool()
{
    const std::set<uint32_t>& pool = pools().colorPool;
    return {pool.begin(), pool.end()};
}

// Tokens end at blanks or at a quote, so FF"80"00 splits into FF, 80 and 00. A quoted token loses
// its outer blanks, and an empty pair of quotes still counts as a token, which matters to the
// four-token check in parseColorLine.
std::vector<std::wstring> splitColorLine(const std::wstring& line)
{
    std::vector<std::wstring> tokens;
    size_t i = 0;
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == L'"') {
            const size_t close = line.find(L'"', i + 1);
            // An unclosed quote runs to the end of the line. The index then lands one past the
            // size, which ends the loop.
            const size_t end = close == std::wstring::npos ? line.size() : close;
            tokens.emplace_back(trimBlanks(std::wstring_view(line).substr(i + 1, end - i - 1)));
            i = end + 1;
            continue;
        }
        // The character here is neither blank nor quote, so the token has at least one character
        // and the outer loop moves on.
        size_t end = i;
        while (end < line.size() && !blank(line[end]) && line[end] != L'"')
            ++end;
        tokens.push_back(line.substr(i, end - i));
        i = end;
    }
    return tokens;
}
