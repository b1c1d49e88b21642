// The registry of subsystem definitions: numeric ids, the name-sorted list and the id map.
#include <map>
#include <set>

#include "design/subsystem_def.h"
#include "empire/research/technology_registry.h"
#include "foundation/text_convert.h"

namespace {

// Holds the loaded subsystem definitions for the whole program and answers lookups by name, index
// or id. The store owns the objects, while the name list and the id map only point at them, so all
// three must change together. Registration derives an id from the name and fills all three. A
// reset rewrites a definition in place, so pointers to it, its id and its place in the list stay
// good. Clearing invalidates every pointer handed out before.
struct Registry {
    std::vector<std::unique_ptr<SubSystemDef>> store;
    PtrNamedRegistry<SubSystemDef> byName;
    std::map<uint32_t, SubSystemDef*> byId;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Takes back from its technologies every tie the definition made.
void untie(SubSystemDef& definition)
{
    // One technology may hold several ties of the definition, and its removal frees them all: read every
    // technology before the first removal.
    std::set<research::IWebItemDesc*> technologies;
    for (research::SWebTieDesc* tie : definition.ties)
        technologies.insert(tie->desc);
    // Emptied before the removals, which free the tie objects, so the definition never holds
    // pointers to freed ties.
    definition.ties.clear();
    for (research::IWebItemDesc* technology : technologies)
        technology->removeTiesOf(&definition);
}

} // namespace

// Packs four characters into an id, the first in the lowest byte. Longer names use the first two,
// the last and the one before it: "Armor" gives A, r, r, o, which is 0x6F727241, and so does
// "Arbor". Names of up to four characters are used whole, with zeros for what is missing.
uint32_t subSystemIdOf(const std::wstring& referenceName)
{
    const std::u16string n = toUtf16(referenceName);
    const size_t length = n.size();
    unsigned char bytes[4] = {};
    if (length > 4) {
        const size_t from[4] = {0, 1, length - 1, length - 2};
        for (int i = 0; i < 4; ++i)
            bytes[i] = (unsigned char)(n[from[i]] & 0xFF);
    } else {
        for (size_t i = 0; i < length; ++i)
            bytes[i] = (unsigned char)(n[i] & 0xFF);
    }
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

SubSystemDef* registerSubSystemDef(const std::wstring& referenceName, std::unique_ptr<SubSystemDef> definition)
{
    Registry& r = registry();
    if (!definition || findSubSystemDef(referenceName))
        return nullptr;
    uint32_t id = subSystemIdOf(referenceName);
    // Names that pack to the same number take the next free id, so an id can depend on the order
    // of registration. With "Armor" present, "Arbor" gets 0x6F727242. Saves store this id, so
    // another load order can make them point at another definition.
    while (r.byId.count(id))
        ++id;
    definition->ID = id;
    if (definition->name.empty())
        definition->name = referenceName;
    // Taken before the move, which leaves the unique_ptr null.
    SubSystemDef* added = definition.get();
    r.store.push_back(std::move(definition));
    r.byName.getOrAdd(referenceName, added);
    r.byId[id] = added;
    return added;
}

SubSystemDef* resetSubSystemDef(const std::wstring& referenceName)
{
    SubSystemDef* known = findSubSystemDef(referenceName);
    if (!known)
        return nullptr;
    // Has to come before the assignment below, which wipes the list of ties that untie reads.
    untie(*known);
    const uint32_t id = known->ID;
    std::wstring displayName = std::move(known->name);
    *known = SubSystemDef();
    known->ID = id;
    known->name = std::move(displayName);
    return known;
}

int findSubSystemDefIndex(const std::wstring& referenceName)
{
    Registry& r = registry();
    return r.byName.empty() ? -1 : r.byName.find(referenceName);
}

SubSystemDef* findSubSystemDefByID(uint32_t id)
{
    Registry& r = registry();
    auto at = r.byId.find(id);
    return at == r.byId.end() ? nullptr : at->second;
}

SubSystemDef* findSubSystemDef(const std::wstring& referenceName)
{
    Registry& r = registry();
    return r.byName.empty() ? nullptr : findNamedPtr(referenceName, r.byName);
}

unsigned getSubSystemDefCount() { return unsigned(registry().byName.size()); }

SubSystemDef* getSubSystemDef(unsigned index)
{
    Registry& r = registry();
    return index < r.byName.size() ? r.byName[index].value : nullptr;
}

const std::wstring* subSystemReferenceName(uint32_t id)
{
    // The id map leads only to the definition, which does not hold its reference name, so the list
    // is searched for the entry. The result points into that entry and must not outlive it.
    for (const auto& entry : registry().byName)
        if (entry.value->ID == id)
            return &entry.name;
    return nullptr;
}

void finalizeSubSystemDefs()
{
    for (auto& entry : registry().byName)
        entry.value->finalize();
}

void clearSubSystemDefs()
{
    Registry& r = registry();
    // The two views go before the store, so neither holds pointers to destroyed definitions.
    r.byName.clear();
    r.byId.clear();
    r.store.clear();
}
