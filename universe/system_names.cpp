// The system-name pool and the generated names.
#include "universe/system_names.h"

#include <mutex>
#include <unordered_set>
#include <vector>

#include "app/data_discovery.h"
#include "foundation/log.h"
#include "foundation/random.h"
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

std::vector<std::wstring> readNamesFile()
{
    std::vector<std::wstring> lines;
    const char* file = "Game Data/SystemNames.txt";
    std::string path = resolveDataPath(file);
    if (!readTextLinesWide(path, lines)) {
        path = file;
        if (!readTextLinesWide(path, lines))
            return lines;
    }
    // A file that is there but names nothing is a modder's slip worth a word; the numbered names stand in.
    if (lines.empty())
        logDataError(path.c_str(), 1, "SN001", "The file holds no system names: systems get numbered names");
    return lines;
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
