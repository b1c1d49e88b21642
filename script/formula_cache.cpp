// The compiled-formula cache of the scripts' evaluateFormula.
#include "script/internal/formula_cache.h"

#include <mutex>
#include <unordered_map>

#include "foundation/formula.h"

namespace {

constexpr size_t cacheLimit = 4096;

std::mutex cacheLock;
std::unordered_map<std::wstring, std::shared_ptr<const Formula>> formulas;

}

std::shared_ptr<const Formula> cachedFormula(const std::wstring& text)
{
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        const auto found = formulas.find(text);
        if (found != formulas.end())
            return found->second;
    }
    // Compiled outside the lock: compiling logs its repairs, and other threads keep evaluating meanwhile. Two
    // threads may compile the same new text at once; the first one stored wins.
    auto compiled = std::make_shared<const Formula>(makeFormula(text));
    std::lock_guard<std::mutex> hold(cacheLock);
    if (formulas.size() >= cacheLimit)
        formulas.clear();
    return formulas.emplace(text, std::move(compiled)).first->second;
}

void clearFormulaCache()
{
    std::lock_guard<std::mutex> hold(cacheLock);
    formulas.clear();
}
