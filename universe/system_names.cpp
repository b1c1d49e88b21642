// The system-name pool and the generated names.
#include "universe/internal/system_names.h"

#include <mutex>
#include <unordered_set>
#include <vector>

#include "app/data_discovery.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/skipped_lines.h"
#include "foundation/text_file.h"

namespace {

constexpr unsigned firstGeneratedName = 27;

// Systems are made by the map script and, while the game runs, by processing threads at once (a script's
// createSystem): one lock over the pool, the counter and the names in use.
struct NamePool {
    std::mutex lock;
    std::vector<std::wstring> names;
    std::unordered_set<std::wstring> inUse;
    unsigned nextGenerated = firstGeneratedName;
};

NamePool& pool()
{
    static NamePool p;
    return p;
}

// A line of random bytes or of another kind of file is no name: such lines are dropped and counted in one line.
std::vector<std::wstring> keptNames(std::vector<NumberedLine>& lines, const std::string& path)
{
    std::vector<std::wstring> names;
    SkippedLines skipped(path, "SN002");
    for (NumberedLine& line : lines) {
        if (isNameText(line.text))
            names.push_back(std::move(line.text));
        else
            skipped.skip(line.line);
    }
    skipped.report("system names");
    return names;
}

std::vector<std::wstring> readNamesFile()
{
    std::vector<NumberedLine> lines;
    const char* file = "Game Data/SystemNames.txt";
    std::string path = resolveDataPath(file);
    if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, lines)) {
        path = file;
        if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, lines)) {
            // Nothing there is the plain case of no names; a file that is there but cannot be read is a slip.
            reportUnreadableFile(path, "SN001", "systems get numbered names");
            return {};
        }
    }
    std::vector<std::wstring> names = keptNames(lines, path);
    // A file that is there but names nothing is a modder's slip worth a word; the numbered names stand in.
    if (names.empty() && lines.empty())
        logDataError(path.c_str(), 1, "SN001", "The file holds no system names: systems get numbered names");
    return names;
}

// A drawn name leaves the pool; one already in use (a loaded system's) is dropped and another drawn.
bool drawFromPool(NamePool& p, std::wstring& name)
{
    while (!p.names.empty()) {
        const size_t index = size_t(rand15()) % p.names.size();
        name = std::move(p.names[index]);
        p.names.erase(p.names.begin() + std::ptrdiff_t(index));
        if (p.inUse.insert(name).second)
            return true;
    }
    return false;
}

} // namespace

void loadSystemNamePool()
{
    std::vector<std::wstring> lines = readNamesFile();
    NamePool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    p.names.clear();
    p.inUse.clear();
    std::unordered_set<std::wstring> seen;
    for (std::wstring& line : lines)
        if (seen.insert(line).second)
            p.names.push_back(std::move(line));
    p.nextGenerated = firstGeneratedName;
}

std::wstring takeSystemName()
{
    NamePool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    std::wstring name;
    if (drawFromPool(p, name))
        return name;
    do
        name = generatedSystemName(p.nextGenerated++);
    while (!p.inUse.insert(name).second);
    return name;
}

void noteSystemNameInUse(const std::wstring& name)
{
    NamePool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    p.inUse.insert(name);
    std::erase(p.names, name);
}

size_t systemNamePoolSize()
{
    NamePool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.names.size();
}

std::wstring generatedSystemName(unsigned n)
{
    std::wstring name;
    for (unsigned b : {456976u, 17576u, 676u, 26u}) {
        if (b < n) {
            name += wchar_t(n / b + 64);
            n %= b;
        }
    }
    return name + L"-" + std::to_wstring(n);
}
