// The technology list and its id index.
#include "empire/research/technology_registry.h"

#include <vector>

#include "foundation/named_registry.h"

namespace {

struct Technologies {
    std::vector<std::unique_ptr<research::IWebItemDesc>> list;
    PtrNamedRegistry<research::IWebItemDesc> byId;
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
    if (!technology || findTechnology(technology->getId()))
        return nullptr;
    t.list.push_back(std::move(technology));
    research::IWebItemDesc* added = t.list.back().get();
    t.byId.getOrAdd(added->getId(), added); // keeps the index sorted
    return added;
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
    return index < t.byId.size() ? t.byId[index].value : nullptr;
}

void clearTechnologies()
{
    Technologies& t = technologies();
    t.byId.clear();
    t.list.clear();
}
