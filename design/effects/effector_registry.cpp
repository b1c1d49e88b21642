// Effector definitions by name (kept sorted as they are added) and by id.
#include "design/effects/effector_registry.h"

#include <map>
#include <memory>
#include <vector>

#include "design/effects/effector_def.h"
#include "design/effects/sorted_lookup.h"

namespace {

// owned holds the definitions' lifetime, while byName and byId only point into it, so all three
// have to be filled and emptied together.
struct Registry {
    PtrNamedRegistry<effector_def> byName;
    std::map<int, effector_def*> byId;
    std::vector<std::unique_ptr<effector_def>> owned;
    int nextId = 0;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

effector_def::effector_def(int32_t defId, const std::wstring& defName)
    : id(defId), name(defName), gfx(std::make_unique<effector_gfx>())
{
    // The back pointer stays right because definitions live on the heap: moving the unique_ptr
    // into owned does not move the object.
    gfx->def = this;
}

int effector_def::findValue(const std::wstring& valueName) const
{
    // Compares the pointed-to texts, not the pointers.
    for (size_t i = 0; i < valueNames.size(); ++i)
        if (*valueNames[i] == valueName)
            return int(i);
    return -1;
}

effector_def* registerEffector(const std::wstring& name)
{
    Registry& r = registry();
    // A reference into byName, empty for a new name. It must be filled before anything else is
    // added there.
    effector_def*& slot = namedPtrSlot(name, r.byName);
    if (slot)
        return nullptr;
    // The id is taken only after the duplicate check, so refused names leave no gaps.
    auto def = std::make_unique<effector_def>(r.nextId++, name);
    slot = def.get();
    r.byId[def->id] = def.get();
    r.owned.push_back(std::move(def));
    return slot;
}

const effector_def* findEffectorByName(const std::wstring& name)
{
    effector_def* const* found = findSorted(registry().byName, name);
    return found ? *found : nullptr;
}

const effector_def* findEffectorByID(int id)
{
    const auto& byId = registry().byId;
    const auto at = byId.find(id);
    return at == byId.end() ? nullptr : at->second;
}

size_t effectorCount() { return registry().owned.size(); }

void clearEffectors()
{
    Registry& r = registry();
    // The lookups go before the objects they point to.
    r.byName.clear();
    r.byId.clear();
    r.owned.clear();
    r.nextId = 0;
}
