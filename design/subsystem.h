// Subsystem instances: one definition evaluated for one design slot or one planet structure, with its events,
// its tick and its save record.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "design/effector.h"
#include "empire/alter_hook.h"
#include "universe/design_record.h"
#include "universe/effect_link.h"

class SubSystemDef;
class NameSpaces;
class NamedValues;
class generic_object;
class empire;
class EffectEvent;
class SaveFileWriter;
class SaveFileReader;
struct SysRef;

// Script type `subSystem`. Its numbers are fixed when it is built, copied or loaded (only scripts and the standard
// setters change them afterwards). Owned by a design or a planet; events and ticks run on the thread that ticks its
// object, under that object's system lock.
class subSystem {
public:
    // Evaluates the definition's formulas in the name spaces: each value sees the values before it by name (they
    // hide the builder's variables of the same name). The external alter hooks (the owner's, its traits', a planet's
    // conditions'; may be null) adjust each value by name and each list by mode as it is built; hooks run on the
    // calling thread's script contexts. `valid` is false when the availability is 0 or less.
    subSystem(const SubSystemDef& definition, NameSpaces& spaces,
              const std::vector<EvaluatedAlterHook>* externalHooks = nullptr);
    // Copies the numbers, effects and effectors; the copy has no alter hooks and its lists always lie in the block.
    subSystem(const subSystem& other);
    subSystem& operator=(const subSystem&) = delete;
    // Reads a saved instance: SaveFileError 4 on a short file, 6 when it no longer fits the loaded definitions.
    static std::unique_ptr<subSystem> load(SaveFileReader& in);
    void save(SaveFileWriter& out) const;

    float get_level() const { return standard(0); }
    float get_size() const { return standard(1); }
    float get_maxHP() const { return standard(2); }
    float get_mass() const { return standard(3); }
    void set_level(float v) { setStandard(0, v); }
    void set_size(float v) { setStandard(1, v); }
    void set_maxHP(float v) { setStandard(2, v); }
    void set_mass(float v) { setStandard(3, v); }
    // The value of a name or alias ("{D}"), 0 when the definition has none.
    float value(const std::wstring& name) const;

    // A list of the block (cost, consumption, requirement and hint amounts, in the order of the definition's
    // sorted lists) and its length. Null for an empty list of an instance built from its definition: scripts tell
    // "not yet initialized" from an empty list of a copy or a loaded instance.
    const float* costList() const { return listAt(costsAt, consumptionAt); }
    const float* consumptionList() const { return listAt(consumptionAt, requirementsAt); }
    const float* requirementList() const { return listAt(requirementsAt, hintsAt); }
    const float* hintList() const { return listAt(hintsAt, values.size()); }
    // The named values in declaration order, null alike when the definition declares none.
    const float* variableList() const { return listAt(0, costsAt); }

    // The events on an object (ship or planet), with the object's record of this subsystem. Each runs the
    // matching reactions of the effects in order; `onBuilt` always runs, the others only when an effect handles
    // them.
    void onBuilt(generic_object* object, SysRef& ref);
    void onActivate(generic_object* object, SysRef& ref);
    void onDeactivate(generic_object* object, SysRef& ref);
    void onConstruct(generic_object* object, SysRef& ref);
    void onDestruct(generic_object* object, SysRef& ref);
    void onOwnerChange(generic_object* object, SysRef& ref, empire* previous, empire* next);
    // Charges requirements and consumption for the event's time, then runs the effects' and effectors' ticks; a
    // subsystem that cannot pay is disabled, a disabled one that can is active again.
    void tick(EffectEvent& event, SysRef& ref);

    const SubSystemDef* type;
    bool valid = true;
    float scale = 1;
    // Named values in declaration order, then costs, consumption, requirements and hints.
    std::vector<float> values;
    size_t costsAt = 0, consumptionAt = 0, requirementsAt = 0, hintsAt = 0;
    std::vector<EvaluatedAlterHook> alterHooks; // the definition's own, evaluated; only when built from it
    std::vector<effect_data> effects;
    std::vector<effector> effectors;
    std::vector<effector> triggerables; // in the order of the trigger names

private:
    explicit subSystem(const SubSystemDef* definition) : type(definition) {}
    float standard(int which) const;
    void setStandard(int which, float v);
    const float* listAt(size_t from, size_t to) const;
    void placeLists();
    void evaluateValues(NameSpaces& spaces, NamedValues& own, const std::vector<EvaluatedAlterHook>* hooks);
    void evaluateLists(NameSpaces& spaces, const std::vector<EvaluatedAlterHook>* hooks);
    void evaluateProvisions(NameSpaces& spaces);
    void changeRequired(generic_object* object, float sign) const;
    bool canPay(generic_object* object) const;
    bool payConsumption(generic_object* object, float time) const;
    bool runActivation(EffectEvent& event, SysRef& ref, bool withBuild);
    bool tickProvisions(EffectEvent& event, SysRef& ref);
    void disable(EffectEvent& event, generic_object* object, SysRef& ref);
    void loadBlock(SaveFileReader& in);
    void loadProvisions(SaveFileReader& in);

    bool builtFromDefinition = false;
};

// What universe reads of the instance: its definition's fixed facts and its effector count.
SubSystemFacts factsOf(const subSystem& instance);

// Runs the hooks' by-name forms for one value of the instance (those without one are skipped).
void callAlterHooksByName(subSystem& instance, const std::vector<EvaluatedAlterHook>& hooks,
                          const std::wstring& valueName);
// Runs the hooks' by-mode forms with the mode (a SubSystemEvalMode).
void callAlterHooksByMode(subSystem& instance, const std::vector<EvaluatedAlterHook>& hooks, int mode);
