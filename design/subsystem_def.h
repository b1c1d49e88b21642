// Subsystem definitions: the formulas, tags, effects and effectors of one kind of component, and the registry of
// every loaded definition by reference name and by numeric id.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "design/effects/internal/effect_event_bits.h"
#include "foundation/formula.h"
#include "foundation/named_registry.h"

namespace AngelScript {
class asIScriptFunction;
}
namespace research {
struct SWebTieDesc;
}
class GraphicsMaterial;
class effect_generic;
class effector_def;
class generic_object;

// An effect a definition provides, with one value formula per value the effect declares (`given` false: none).
struct effect_forms {
    const effect_generic* effect = nullptr;
    Formula values[6];
    bool given[6] = {};
};

// An effector a definition provides or can trigger, with one formula slot per value of the effector definition
// (null until the file gives it).
struct effector_forms {
    const effector_def* effector = nullptr;
    std::vector<std::unique_ptr<Formula>> values;
};

// What an alter hook's by-mode form is told it may change.
enum SubSystemEvalMode : int32_t {
    SSVM_Costs = 0,
    SSVM_Consumes = 1,
    SSVM_Requires = 2,
    SSVM_Hints = 3,
    SSVM_Provisions = 4,
};

// One "Alters" item: server script functions that adjust an instance while it is built, in a by-mode form
// "void f(subSystem@, SubSystemEvalMode, float...)" and a by-name form "void f(subSystem@, const string@,
// float...)" (either may be missing), and one formula per float argument.
struct SubSystemAlterHook {
    AngelScript::asIScriptFunction* byModeFunction = nullptr; // held by its module, which outlives the definition
    AngelScript::asIScriptFunction* byNameFunction = nullptr;
    std::vector<Formula> arguments;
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
    // The completion step, once: the availability "1" when none was given, the appearance, the four standard
    // values with their aliases "{L}", "{S}", "{D}" and "{M}", the formula "1" (and an error line) for every
    // effector and effect value the file left out, and the event mask of the effects.
    void finalize();
    // Whether it may be built by hand on the object: structures only on planets (once when "Unique", never beside a
    // structure carrying the X of a "Unique:X" tag), everything else only elsewhere, nothing "NoManualBuild".
    bool canBuildOn(const generic_object* object) const;

    bool hasTag(const std::wstring& tag) const { return tags.count(tag) != 0; }
    // The index of a value by name or alias, or -1.
    int valueIndex(const std::wstring& valueName) const;
    bool hasDamageReactions() const { return (eventMask & EFB_OnDamage) != 0; }
    bool hasPreDamageReactions() const { return (eventMask & EFB_OnGlobalDamage) != 0; }
    // A new triggerable under the name; null (nothing added) when the name is taken.
    effector_forms* addTriggerable(const std::wstring& triggerName, const effector_def* effector);

    bool completed = false;
    uint32_t ID = 0;
    bool hasWeapon = false;
    uint32_t tickRate = 1; // 0 every tick, then 10, 4, 2 and 1 times a second
    const GraphicsMaterial* appearance = nullptr;
    std::vector<research::SWebTieDesc*> ties; // owned by their technologies
    std::wstring name;
    std::wstring description;
    std::string explosion = "subsys_explosion";
    float explosionDuration = 1.0f;
    bool explosionCentered = false;
    std::unique_ptr<Formula> availability;
    int32_t damageOrder = 0;
    int32_t preDamageOrder = 0;
    std::vector<SubSystemAlterHook> alterHooks;
    std::vector<std::unique_ptr<ValueInfo>> values;
    PtrNamedRegistry<ValueInfo> valuesByName; // names and the four aliases
    NamedRegistry<Formula> costs, consumption, requirements, hints;
    std::set<std::wstring> tags;
    std::vector<uint32_t> levelValues;
    std::vector<effect_forms> effects;
    std::vector<effector_forms> effectors;
    PtrNamedRegistry<effector_forms> triggerables; // by trigger name; the forms live in `triggerableForms`
    uint16_t eventMask = 0;
    // The mask bits of the empires that unlocked the definition: changed only by atomic OR (std::atomic_ref), read
    // without a lock.
    uint32_t unlockedBy = 0;

    // Where `finalize` put the standard values, so that instances read them without a lookup.
    int32_t levelIndex = -1, sizeIndex = -1, durabilityIndex = -1, massIndex = -1;

private:
    void completeEffectorValues(effector_forms& forms);
    void completeEffectValues(effect_forms& forms);
    std::vector<std::unique_ptr<effector_forms>> triggerableForms;
};

// The numeric id of a reference name: the low bytes of its first two and last two UTF-16 units (of all of them
// when it has four or fewer), lowest byte first. The same on every platform, whatever the width of wchar_t.
uint32_t subSystemIdOf(const std::wstring& referenceName);

// Adds a definition under its reference name and gives it the first free id from its name's (the registry owns
// it). A name already registered keeps its definition: null is returned and the new one is dropped.
SubSystemDef* registerSubSystemDef(const std::wstring& referenceName, std::unique_ptr<SubSystemDef> definition);
// Replaces everything a registered definition declared with an empty definition, in place: it keeps its address
// (whatever holds a pointer to it stays valid), its id, its display name and its place in the list. The ties its
// old block made are taken back from their technologies. Null when the name is not registered.
SubSystemDef* resetSubSystemDef(const std::wstring& referenceName);
// The index of a reference name in the name-sorted list, or -1.
int findSubSystemDefIndex(const std::wstring& referenceName);
SubSystemDef* findSubSystemDefByID(uint32_t id);
SubSystemDef* findSubSystemDef(const std::wstring& referenceName);
unsigned getSubSystemDefCount();
// The reference name of the first definition in list order with that id, or null; valid until the definitions
// are cleared.
const std::wstring* subSystemReferenceName(uint32_t id);
// By place in reference-name order (UTF-16 units: "Armor" before "Zeta" before "armor").
SubSystemDef* getSubSystemDef(unsigned index);
// Completes every definition not completed yet (after each Sub Systems file).
void finalizeSubSystemDefs();
// Destroys every definition (session teardown).
void clearSubSystemDefs();
