// The variables a design's formulas see while it is built or revised.
#pragma once
#include <string>

#include <map>
#include <vector>

#include "foundation/named_values.h"
#include "empire/research/technology_registry.h"
#include "empire/research/web_item_desc.h"

// The variables a design's formulas see while it is built, in the owner's name spaces until the build ends:
// "Object" holds the hull's Scale and Size; the list named U+0001, which is searched first, the subsystem's own
// Scale.
class BuildVariables {
public:
    BuildVariables(NameSpaces& ownerSpaces, float hullScale) : spaces(ownerSpaces)
    {
        addMissingLevels();
        object.set(L"Scale", hullScale);
        object.set(L"Size", hullScale * 15.0f);
        spaces.setSpace(&object, L"Object");
        spaces.setSpace(&own, ownName());
    }
    ~BuildVariables()
    {
        if (techs && !missingLevels.empty())
            removeMissingLevels();
        spaces.setSpace(nullptr, L"Object");
        spaces.setSpace(nullptr, ownName());
    }
    BuildVariables(const BuildVariables&) = delete;
    BuildVariables& operator=(const BuildVariables&) = delete;
    void setScale(float scale) { own.set(L"Scale", scale); }

private:
    // A technology the empire has no level in yet counts as level 0 for the build. They join the empire's list
    // in one merge: one insert at a time would sort the list again for each of thousands of technologies.
    void addMissingLevels()
    {
        NamedList* found = spaces.space(L"Techs");
        if (!found || found->getListType() != NamedList::LIST_SPACES)
            return;
        techs = static_cast<NameSpaces*>(found);
        std::vector<PtrNamedRegistry<NamedList>::Element> batch;
        for (unsigned i = 0, n = getTechnologyCount(); i < n; ++i) {
            const std::wstring& id = getTechnology(i)->getId();
            if (techs->space(id))
                continue;
            NamedValues& level = missingLevels[id];
            level.set(L"Level", 0);
            batch.push_back({id, &level});
        }
        if (!batch.empty())
            techs->childRegistry().assignAll(std::move(batch));
    }
    // The levels added for the build leave in one pass too, the empire's own entries keeping their order.
    void removeMissingLevels()
    {
        PtrNamedRegistry<NamedList>& children = techs->childRegistry();
        std::vector<PtrNamedRegistry<NamedList>::Element> kept;
        kept.reserve(children.size());
        for (auto& entry : children) {
            const auto ours = missingLevels.find(entry.name);
            if (ours == missingLevels.end() || entry.value != &ours->second)
                kept.push_back(std::move(entry));
        }
        children.clear();
        children.assignAll(std::move(kept));
    }
    static std::wstring ownName() { return std::wstring(1, wchar_t(1)); }
    NameSpaces& spaces;
    NamedValues object, own;
    NameSpaces* techs = nullptr;
    std::map<std::wstring, NamedValues> missingLevels;
};
