// The resource descriptions, with a default for names that name none.
#include "empire/resources.h"

#include <map>
#include <memory>

namespace {
struct Resources {
    std::map<std::wstring, std::unique_ptr<Resource>> byName;
    Resource fallback;
};

Resources& resources()
{
    static Resources r;
    return r;
}
} // namespace

void addResource(const Resource& resource)
{
    resources().byName[resource.name] = std::make_unique<Resource>(resource);
}

void clearResources() { resources().byName.clear(); }

const Resource* findResource(const std::wstring& name)
{
    auto& r = resources();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? &r.fallback : it->second.get();
}
