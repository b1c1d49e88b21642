// Subsystem definitions: values and their completion, triggerables, and the build test.
#include "design/subsystem_def.h"

#include "design/effects/effect.h"
#include "design/effects/effector_def.h"
#include "design/effects/effector_resources.h"
#include "foundation/log.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"

namespace {

// A row completes one standard value: `formula` is used only when the definition declared no value
// called `name`, while `alias` is registered either way and leads to the same ValueInfo.
// Durability and Mass fall back to Size, so declaring only Size sets all three.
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

constexpr int planetKind = 1;
const std::wstring uniquePrefix = L"Unique:";

} // namespace

SubSystemDef::ValueInfo& SubSystemDef::addValue(const std::wstring& valueName, const std::wstring& formulaText)
{
    // A redeclared name keeps its ValueInfo and its index, so an index already stored in
    // `levelValues` still leads to the right value.
    if (ValueInfo* known = findNamedPtr(valueName, valuesByName)) {
        known->formula = makeFormula(formulaText);
        return *known;
    }
    auto info = std::make_unique<ValueInfo>();
    info->name = valueName;
    info->formula = makeFormula(formulaText);
    info->index = int32_t(values.size());
    // The vector owns each ValueInfo through a pointer, so growing it moves no ValueInfo and the
    // raw pointers in `valuesByName` stay valid.
    values.push_back(std::move(info));
    addNamedPtr(valueName, valuesByName, values.back().get());
    return *values.back();
}

effector_forms* SubSystemDef::addTriggerable(const std::wstring& triggerName, const effector_def* effector)
{
    if (findNamedPtr(triggerName, triggerables))
        return nullptr;
    auto forms = std::make_unique<effector_forms>();
    forms->effector = effector;
    // Slots start null, which is how completeEffectorValues recognises a value the file left out;
    // without an effector there are no slots.
    forms->values.resize(effector ? effector->valueNames.size() : 0);
    triggerableForms.push_back(std::move(forms));
    triggerables.getOrAdd(triggerName, triggerableForms.back().get());
    return triggerableForms.back().get();
}

void SubSystemDef::completeEffectorValues(effector_forms& forms)
{
    for (size_t i = 0; i < forms.values.size(); ++i) {
        if (forms.values[i])
            continue;
        forms.values[i] = std::make_unique<Formula>(makeFormula(L"1"));
        const std::wstring* valueName = forms.effector ? forms.effector->valueNames[i] : nullptr;
        logError("%ls missing effector value entry: %ls\n", name.c_str(), valueName ? valueName->c_str() : L"");
    }
}

void SubSystemDef::completeEffectValues(effect_forms& forms)
{
    if (!forms.effect)
        return;
    const std::vector<std::wstring>& names = forms.effect->valueNames;
    // effect_forms has room for six values, so the second bound keeps the index inside `given` and
    // `values`.
    for (size_t i = 0; i < names.size() && i < 6; ++i) {
        if (forms.given[i])
            continue;
        forms.values[i] = makeFormula(L"1");
        forms.given[i] = true;
        logError("%ls missing effect value entry: %ls\n", name.c_str(), names[i].c_str());
    }
    // everyEffect and the tick test this mask first, so a missing bit would skip that reaction for
    // every effect of the definition.
    eventMask |= forms.effect->eventMask;
}

void SubSystemDef::finalize()
{
    if (completed)
        return;
    if (!availability)
        availability = std::make_unique<Formula>(makeFormula(L"1"));
    if (!appearance)
        appearance = effectorResources->findMaterial(L"GenericSubSys");
    // Must stay in the order of `standardValues`: `place` advances one entry per row, and the
    // row's index is written through it.
    int32_t* places[] = {&levelIndex, &sizeIndex, &durabilityIndex, &massIndex};
    int32_t** place = places;
    for (const StandardValue& standard : standardValues) {
        ValueInfo* info = findNamedPtr(std::wstring(standard.name), valuesByName);
        if (!info) {
            info = &addValue(standard.name, standard.formula);
            // True only for the Level row. A Level added here goes in front of the values already
            // listed as level values. If the file declares only Durability, the indexes become
            // Durability 0, Level 1, Size 2 and Mass 3, and `levelIndex` ends as 1.
            if (place == places)
                levelValues.insert(levelValues.begin(), uint32_t(info->index));
        }
        info->standard = true;
        addNamedPtr(std::wstring(standard.alias), valuesByName, info);
        **place++ = info->index;
    }
    levelIndex = int32_t(levelValues.front()); // a value declared "as level" before Level is the level
    for (effector_forms& forms : effectors)
        completeEffectorValues(forms);
    for (auto& entry : triggerables)
        completeEffectorValues(*entry.value);
    for (effect_forms& forms : effects)
        completeEffectValues(forms);
    // Sorted now, so that instances read them in name order without a lookup that would write.
    for (NamedRegistry<Formula>* list : {&costs, &consumption, &requirements, &hints})
        if (!list->empty())
            list->find(L"");
    if (!triggerables.empty())
        triggerables.find(L"");
    completed = true;
}

int SubSystemDef::valueIndex(const std::wstring& valueName) const
{
    // The registry sorts itself on a lookup; the definitions are sorted by `finalize` before anyone shares them.
    auto& byName = const_cast<PtrNamedRegistry<ValueInfo>&>(valuesByName);
    const ValueInfo* info = findNamedPtr(valueName, byName);
    return info ? info->index : -1;
}

bool SubSystemDef::canBuildOn(const generic_object* object) const
{
    if (hasTag(L"NoManualBuild"))
        return false;
    const bool structure = hasTag(L"Structure");
    // A null object is treated like one that is not a planet: it accepts whatever is not a
    // structure.
    if (!object || object->getKind() != planetKind)
        return !structure;
    if (!structure)
        return false;
    // The downcast relies on the kind check above, which lets only planets get this far.
    const auto* planet = static_cast<const objHabitation*>(object);
    if (hasTag(L"Unique") && planet->hasStructure(this))
        return false;
    // For a tag "Unique:Dock" the seven-character prefix matches and substr(7) leaves "Dock" to
    // look for on the planet. A plain "Unique" is too short to match and was dealt with above.
    for (const std::wstring& tag : tags)
        if (tag.compare(0, uniquePrefix.size(), uniquePrefix) == 0 &&
            planet->hasStructureWithTag(tag.substr(uniquePrefix.size())))
            return false;
    return true;
}
