// The technology list and its id index.
#include "empire/research/technology_registry.h"

#include <unordered_set>
#include <vector>

#include "foundation/named_registry.h"

namespace {

// A file of many technologies must load in about linear time: the index takes each new id unsorted (a sorted
// insert per id would move the whole index each time) and is sorted once, at the first lookup by name; the set of
// ids answers "taken already?" meanwhile without sorting.
struct Technologies {
    std::vector<std::unique_ptr<research::IWebItemDesc>> list;
    PtrNamedRegistry<research::IWebItemDesc> byId;
    std::unordered_set<std::wstring> ids;
};

Technologies& technologies()
{
    static Technologies registry;
    return registry;
}

} // namespace

research::IWebItemDesc* addTechnology(std::unique_ptr<research::IWebItemDesc> technology)
{
    Technologies& t = technologies();
    if (!technology || !t.ids.insert(technology->getId()).second)
        return nullptr;
    t.list.push_back(std::move(technology));
    research::IWebItemDesc* added = t.list.back().get();
    t.byId.append(added->getId(), added);
    return added;
}

void sortTechnologyIndex()
{
    Technologies& t = technologies();
    if (!t.byId.isSorted())
        t.byId.find(L""); // sorts
}

research::IWebItemDesc* findTechnology(const std::wstring& id)
{
    Technologies& t = technologies();
    return t.byId.empty() ? nullptr : findNamedPtr(id, t.byId);
}

unsigned getTechnologyCount() { return unsigned(technologies().list.size()); }

research::IWebItemDesc* getTechnology(unsigned index)
{
    Technologies& t = technologies();
    return index < t.list.size() ? t.list[index].get() : nullptr;
}

research::IWebItemDesc* getTechnologyByName(unsigned index)
{
    Technologies& t = technologies();
    sortTechnologyIndex();
    return index < t.byId.size() ? t.byId[index].value : nullptr;
}

void clearTechnologies()
{
    Technologies& t = technologies();
    t.byId.clear();
    t.ids.clear();
    t.list.clear();
}
