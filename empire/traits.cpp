// The trait registry.
#include "empire/traits.h"

#include <algorithm>

bool ITrait::hasTag(const std::wstring& tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

std::map<std::wstring, std::unique_ptr<ITrait>>& traitsById()
{
    static std::map<std::wstring, std::unique_ptr<ITrait>> traits;
    return traits;
}

ITrait* findTrait(const std::wstring& id)
{
    auto& traits = traitsById();
    auto at = traits.find(id);
    return at == traits.end() ? nullptr : at->second.get();
}

void clearTraits() { traitsById().clear(); }
