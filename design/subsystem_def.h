// Subsystem definitions: the formulas, tags, effects and effectors of one kind of component, and the registry of
// every loaded definition by reference name and by numeric id.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "design/effects/effect_event_bits.h"
#include "foundation/formula.h"
#include "foundation/named_registry.h"

class effect_generic;
class effector_def;
class generic_object;

// An effect a definition provides, with one value formula per value the effect declares.
struct effect_forms {
    const effect_generic* effect = nullptr;
    Formula values[6];
    bool given[6] = {};
};

// An effector a definition provides, with one formula per value of the effector definition.
struct effector_forms {
    const effector_def* effector = nullptr;
    std::vector<Formula> values;
};

// Script type `subSystemDef`. Filled by the loader on the loader thread and read-only afterwards until the
// session ends; instances, designs and scripts hold plain pointers to it.
class SubSystemDef {
public:
    // One named value; its index in `values` is its index in every instance's value block.
    struct ValueInfo {
        std::wstring name;
        Formula formula;
        int32_t index = 0;
        bool standard = false; // Level, Size, Durability or Mass
    };

    // Appends a value (a name already declared gets the new formula).
    ValueInfo& addValue(const std::wstring& valueName, const std::wstring& formulaText);
    // The completion step, once: the availability "1" when none was given, and the four standard values with
    // their aliases "{L}", "{S}", "{D}" and "{M}" (each made from its default formula when the file declares none).
    void finalize();

    bool hasTag(const std::wstring& tag) const { return tags.count(tag) != 0; }
    // The index of a value by name or alias, or -1.
    int valueIndex(const std::wstring& valueName) const;
    bool hasDamageReactions() const { return (eventMask & EFB_OnDamage) != 0; }
    bool hasPreDamageReactions() const { return (eventMask & EFB_OnGlobalDamage) != 0; }

    bool completed = false;
    uint32_t ID = 0;
    bool hasWeapon = false;
    uint32_t tickRate = 1; // 0 every tick, then 10, 4, 2 and 1 times a second
    std::wstring name;
    std::wstring description;
    std::string explosion = "subsys_explosion";
    float explosionDuration = 1.0f;
    bool explosionCentered = false;
    std::unique_ptr<Formula> availability;
    int32_t damageOrder = 0;
    int32_t preDamageOrder = 0;
    std::vector<std::unique_ptr<ValueInfo>> values;
    PtrNamedRegistry<ValueInfo> valuesByName; // names and the four aliases
    NamedRegistry<Formula> costs, consumption, requirements, hints;
    std::set<std::wstring> tags;
    std::vector<uint32_t> levelValues;
    std::vector<effect_forms> effects;
    std::vector<effector_forms> effectors;
    uint16_t eventMask = 0;

    // Where `finalize` put the standard values, so that instances read them without a lookup.
    int32_t levelIndex = -1, sizeIndex = -1, durabilityIndex = -1, massIndex = -1;
};

// The numeric id of a reference name: the low bytes of its first two and last two UTF-16 units (of all of them
// when it has four or fewer), lowest byte first.
uint32_t subSystemIdOf(const std::wstring& referenceName);

// Adds a definition under its reference name and gives it the first free id from its name's (the registry owns
// it). A name already registered keeps its definition: null is returned and the new one is dropped.
SubSystemDef* registerSubSystemDef(const std::wstring& referenceName, std::unique_ptr<SubSystemDef> definition);
// The index of a reference name in the name-sorted list, or -1.
int findSubSystemDefIndex(const std::wstring& referenceName);
SubSystemDef* findSubSystemDefByID(uint32_t id);
SubSystemDef* findSubSystemDef(const std::wstring& referenceName);
unsigned getSubSystemDefCount();
SubSystemDef* getSubSystemDef(unsigned index);
// Destroys every definition (session teardown).
void clearSubSystemDefs();
