// Subsystem definitions: values and their completion, numeric ids, and the registry.
#include "design/subsystem_def.h"

#include <map>

#include "design/effects/effect.h"

namespace {

struct StandardValue {
    const wchar_t* name;
    const wchar_t* formula;
    const wchar_t* alias;
};
// In completion order: the first is the level, which the level values start with.
const StandardValue standardValues[] = {
    {L"Level", L"1", L"{L}"},
    {L"Size", L"Scale", L"{S}"},
    {L"Durability", L"Size", L"{D}"},
    {L"Mass", L"Size", L"{M}"},
};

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

} // namespace

SubSystemDef::ValueInfo& SubSystemDef::addValue(const std::wstring& valueName, const std::wstring& formulaText)
{
    if (ValueInfo* known = findNamedPtr(valueName, valuesByName)) {
        known->formula = makeFormula(formulaText);
        return *known;
    }
    auto info = std::make_unique<ValueInfo>();
    info->name = valueName;
    info->formula = makeFormula(formulaText);
    info->index = int32_t(values.size());
    values.push_back(std::move(info));
    addNamedPtr(valueName, valuesByName, values.back().get());
    return *values.back();
}

void SubSystemDef::finalize()
{
    if (completed)
        return;
    if (!availability)
        availability = std::make_unique<Formula>(makeFormula(L"1"));
    bool first = true;
    int32_t* places[] = {&levelIndex, &sizeIndex, &durabilityIndex, &massIndex};
    int32_t** place = places;
    for (const StandardValue& standard : standardValues) {
        ValueInfo* info = findNamedPtr(std::wstring(standard.name), valuesByName);
        if (!info) {
            info = &addValue(standard.name, standard.formula);
            if (first)
                levelValues.insert(levelValues.begin(), uint32_t(info->index));
        }
        info->standard = true;
        addNamedPtr(std::wstring(standard.alias), valuesByName, info);
        **place++ = info->index;
        first = false;
    }
    for (const effect_forms& forms : effects)
        if (forms.effect)
            eventMask |= forms.effect->eventMask;
    // Sorted now, so that instances read them in name order without a lookup that would write.
    for (NamedRegistry<Formula>* list : {&costs, &consumption, &requirements, &hints})
        if (!list->empty())
            list->find(L"");
    completed = true;
}

int SubSystemDef::valueIndex(const std::wstring& valueName) const
{
    // The registry sorts itself on a lookup; the definitions are sorted by `finalize` before anyone shares them.
    auto& byName = const_cast<PtrNamedRegistry<ValueInfo>&>(valuesByName);
    const ValueInfo* info = findNamedPtr(valueName, byName);
    return info ? info->index : -1;
}

uint32_t subSystemIdOf(const std::wstring& n)
{
    const size_t length = n.size();
    unsigned char bytes[4] = {};
    if (length > 4) {
        bytes[0] = (unsigned char)(n[0] & 0xFF);
        bytes[1] = (unsigned char)(n[1] & 0xFF);
        bytes[2] = (unsigned char)(n[length - 1] & 0xFF);
        bytes[3] = (unsigned char)(n[length - 2] & 0xFF);
    } else {
        for (size_t i = 0; i < length; ++i)
            bytes[i] = (unsigned char)(n[i] & 0xFF);
    }
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

SubSystemDef* registerSubSystemDef(const std::wstring& referenceName, std::unique_ptr<SubSystemDef> definition)
{
    Registry& r = registry();
    if (!definition || findNamedPtr(referenceName, r.byName))
        return nullptr;
    uint32_t id = subSystemIdOf(referenceName);
    while (r.byId.count(id))
        ++id;
    definition->ID = id;
    if (definition->name.empty())
        definition->name = referenceName;
    SubSystemDef* added = definition.get();
    r.store.push_back(std::move(definition));
    addNamedPtr(referenceName, r.byName, added);
    r.byId[id] = added;
    return added;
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

void clearSubSystemDefs()
{
    Registry& r = registry();
    r.byName.clear();
    r.byId.clear();
    r.store.clear();
}
