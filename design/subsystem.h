// Subsystem instances: one definition evaluated for one design slot or one planet structure, with its events,
// its tick and its save record.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "design/effector.h"
#include "universe/effect_link.h"

class SubSystemDef;
class NameSpaces;
class effect_generic;
class generic_object;
class empire;
class EffectEvent;
class SaveFileWriter;
class SaveFileReader;
struct SysRef;

// Script type `subSystem`. Its numbers are fixed when it is built, copied or loaded. Owned by a design or a
// planet; events and ticks run on the thread that ticks its object, under that object's system lock.
class subSystem {
public:
    // Evaluates the definition's formulas in the name spaces (the instance's own values are visible to later
    // formulas under their names). `valid` is false when the availability is 0 or less.
    subSystem(const SubSystemDef& definition, NameSpaces& spaces);
    subSystem(const subSystem& other) = default;
    subSystem& operator=(const subSystem&) = delete;
    // Reads a saved instance: SaveFileError 4 on a short file, 6 when it no longer fits the loaded definitions.
    static std::unique_ptr<subSystem> load(SaveFileReader& in);
    void save(SaveFileWriter& out) const;

    float get_level() const { return standard(0); }
    float get_size() const { return standard(1); }
    float get_maxHP() const { return standard(2); }
    float get_mass() const { return standard(3); }
    // The value of a name or alias ("{D}"), 0 when the definition has none.
    float value(const std::wstring& name) const;

    // The events on an object, with the object's record of this subsystem.
    void onBuilt(generic_object* object, SysRef& ref);
    void onActivate(generic_object* object, SysRef& ref);
    void onDeactivate(generic_object* object, SysRef& ref);
    // Charges requirements and consumption for the event's time; a subsystem that cannot pay is disabled, a
    // disabled one that can is active again.
    void tick(EffectEvent& event, SysRef& ref);

    const SubSystemDef* type;
    bool valid = true;
    float scale = 1;
    // Named values in declaration order, then costs, consumption, requirements and hints.
    std::vector<float> values;
    size_t costsAt = 0, consumptionAt = 0, requirementsAt = 0, hintsAt = 0;
    std::vector<effect_data> effects;
    std::vector<effector> effectors;
    std::vector<effector> triggerables;

private:
    explicit subSystem(const SubSystemDef* definition) : type(definition) {}
    float standard(int which) const;
    void placeLists();
    void changeRequired(generic_object* object, float sign) const;
    bool canPay(generic_object* object) const;
    bool payConsumption(generic_object* object, float time) const;
    void disable(generic_object* object, SysRef& ref);
    void loadBlock(SaveFileReader& in);
    void loadProvisions(SaveFileReader& in);
};
