// The effect registry: definitions by name, kept in name order, which is also the order of saved effect indexes.
#include "design/effects/effect_registry.h"

#include <memory>

#include "design/effects/effect.h"
#include "design/effects/sorted_lookup.h"
#include "foundation/named_registry.h"
#include "foundation/save_file.h"

namespace {

// byName holds plain pointers to the objects in owned, so the two are filled and cleared together.
// loadNames is independent of both and has its own set and clear functions.
struct Registry {
    // Sorted at every insertion (getOrAdd), so that threads that look names up later never sort it.
    PtrNamedRegistry<effect_handler> byName;
    std::vector<std::unique_ptr<effect_handler>> owned;
    std::vector<std::wstring> loadNames; // the load's list: saved index -> name
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

effect_generic* registerEffect(const std::wstring& name)
{
    Registry& r = registry();
    // The slot is a reference into byName and is null for a new name. It has to be filled before
    // another insertion, which could move the entries.
    effect_handler*& slot = namedPtrSlot(name, r.byName);
    if (slot)
        return nullptr;
    auto effect = std::make_unique<effect_generic>(name);
    effect_generic* made = effect.get();
    slot = made;
    r.owned.push_back(std::move(effect));
    return made;
}

void clearEffects()
{
    Registry& r = registry();
    // The pointers go before the objects they point to, so byName holds no dangling entry in
    // between.
    r.byName.clear();
    r.owned.clear();
}

const effect_handler* findEffectByName(const std::wstring& name)
{
    effect_handler* const* found = findSorted(registry().byName, name);
    return found ? *found : nullptr;
}

size_t effectCount() { return registry().byName.size(); }

int32_t effectSaveIndex(const effect_handler* effect)
{
    // A null effect gives -1, an index that readEffectData rejects.
    return effect ? findSortedIndex(registry().byName, effect->name) : -1;
}

std::vector<std::wstring> effectNamesInSaveOrder()
{
    std::vector<std::wstring> names;
    // Walks the same order that effectSaveIndex counts in, so names[i] belongs to saved index i.
    for (const auto& entry : registry().byName)
        names.push_back(entry.name);
    return names;
}

void setLoadEffectNames(std::vector<std::wstring> names) { registry().loadNames = std::move(names); }
void clearLoadEffectNames() { registry().loadNames.clear(); }

void writeEffectData(const effect_data& data, SaveFileWriter& out)
{
    out.write(effectSaveIndex(data.effect));
    for (float value : data.values)
        out.write(value);
}

effect_data readEffectData(SaveFileReader& in)
{
    const std::vector<std::wstring>& names = registry().loadNames;
    const int32_t index = in.read<int32_t>();
    if (index < 0 || size_t(index) >= names.size())
        throw SaveFileError(5, "Invalid saved effect index");
    effect_data data;
    // Going through the name lets the registry differ from the one that saved: index 2 in a list
    // A, B, C means C, wherever C now stands.
    data.effect = findEffectByName(names[size_t(index)]);
    if (!data.effect)
        throw SaveFileError(5, "Invalid saved effect handle");
    for (float& value : data.values)
        value = in.read<float>();
    return data;
}
