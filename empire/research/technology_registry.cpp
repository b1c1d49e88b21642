// The technology list.
#include "empire/research/technology_registry.h"

#include <vector>

namespace {
std::vector<std::unique_ptr<research::IWebItemDesc>>& technologies()
{
    static std::vector<std::unique_ptr<research::IWebItemDesc>> list;
    return list;
}
} // namespace

void addTechnology(std::unique_ptr<research::IWebItemDesc> technology) { technologies().push_back(std::move(technology)); }

unsigned getTechnologyCount() { return unsigned(technologies().size()); }

research::IWebItemDesc* getTechnology(unsigned index)
{
    auto& list = technologies();
    return index < list.size() ? list[index].get() : nullptr;
}

void clearTechnologies() { technologies().clear(); }
