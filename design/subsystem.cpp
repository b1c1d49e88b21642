// Subsystem instances: evaluation, the values by name, and the requirement and consumption rules of the events
// and the tick.
#include "design/subsystem.h"

#include "design/effects/effect.h"
#include "design/subsystem_def.h"
#include "foundation/named_values.h"
#include "universe/generic_object.h"
#include "universe/sys_ref.h"

namespace {
// The instance's own values are entered under this name, which sorts after the builder's U+0001 list and before
// every printable name, so that they hide the builder's variables of the same name.
const std::wstring ownValuesSpace(1, wchar_t(2));

// The event's states are its target's, or its object's when it has no target.
generic_object* stateHolder(const EffectEvent& event) { return event.target ? event.target : event.obj; }

// Evaluates a named list into the block, in the list's (name) order.
void evaluateList(const NamedRegistry<Formula>& list, std::vector<float>& block, NameSpaces& spaces)
{
    for (const auto& entry : list)
        block.push_back(calculateFormula(&entry.value, spaces));
}
} // namespace

subSystem::subSystem(const SubSystemDef& definition, NameSpaces& spaces) : type(&definition)
{
    valid = calculateFormula(definition.availability.get(), spaces) > 0;
    NamedValues own;
    spaces.setSpace(&own, ownValuesSpace);
    for (const auto& info : definition.values) {
        const float value = calculateFormula(&info->formula, spaces);
        values.push_back(value);
        own.set(info->name, value);
    }
    for (const NamedRegistry<Formula>* list :
         {&definition.costs, &definition.consumption, &definition.requirements, &definition.hints})
        evaluateList(*list, values, spaces);
    for (const effect_forms& forms : definition.effects) {
        effect_data data;
        data.effect = forms.effect;
        for (size_t i = 0; i < 6; ++i)
            data.values[i] = forms.given[i] ? calculateFormula(&forms.values[i], spaces) : 0.f;
        effects.push_back(data);
    }
    for (const effector_forms& forms : definition.effectors) {
        effector e;
        e.def = forms.effector;
        for (const Formula& formula : forms.values)
            e.values.push_back(calculateFormula(&formula, spaces));
        effectors.push_back(std::move(e));
    }
    spaces.setSpace(nullptr, ownValuesSpace);
    placeLists();
}

void subSystem::placeLists()
{
    costsAt = type->values.size();
    consumptionAt = costsAt + type->costs.size();
    requirementsAt = consumptionAt + type->consumption.size();
    hintsAt = requirementsAt + type->requirements.size();
}

float subSystem::standard(int which) const
{
    const int32_t indices[4] = {type->levelIndex, type->sizeIndex, type->durabilityIndex, type->massIndex};
    const int32_t at = indices[which];
    return at >= 0 && size_t(at) < values.size() ? values[size_t(at)] : 0.f;
}

float subSystem::value(const std::wstring& valueName) const
{
    const int at = type->valueIndex(valueName);
    return at >= 0 && size_t(at) < values.size() ? values[size_t(at)] : 0.f;
}

// Adds (sign 1) or takes back (-1) the requirement amounts on the object's states.
void subSystem::changeRequired(generic_object* object, float sign) const
{
    const NamedRegistry<Formula>& requirements = type->requirements;
    for (size_t k = 0; k < requirements.size(); ++k)
        object->getOrCreateState(requirements[k].name).required += sign * values[requirementsAt + k];
}

void subSystem::onBuilt(generic_object* object, SysRef& ref) { changeRequired(object, 1.f); }
void subSystem::onActivate(generic_object* object, SysRef& ref) { changeRequired(object, 1.f); }
void subSystem::onDeactivate(generic_object* object, SysRef& ref) { changeRequired(object, -1.f); }

void subSystem::disable(generic_object* object, SysRef& ref)
{
    ref.state = SS_Disabled;
    onDeactivate(object, ref);
}

// Whether a disabled subsystem could run again: every requirement and every consumption (not scaled by time)
// is available.
bool subSystem::canPay(generic_object* object) const
{
    const NamedRegistry<Formula>* lists[2] = {&type->requirements, &type->consumption};
    const size_t starts[2] = {requirementsAt, consumptionAt};
    for (int l = 0; l < 2; ++l)
        for (size_t k = 0; k < lists[l]->size(); ++k)
            if (values[starts[l] + k] > object->getOrCreateState((*lists[l])[k].name).getAvailable())
                return false;
    return true;
}

// Charges each consumption for the time; when one cannot be paid, what was charged before it is given back.
bool subSystem::payConsumption(generic_object* object, float time) const
{
    const NamedRegistry<Formula>& consumption = type->consumption;
    for (size_t j = 0; j < consumption.size(); ++j) {
        State& state = object->getOrCreateState(consumption[j].name);
        const float need = values[consumptionAt + j] * time;
        if (state.getAvailable() < need) {
            for (size_t k = j; k-- > 0;)
                object->getOrCreateState(consumption[k].name).val += values[consumptionAt + k] * time;
            return false;
        }
        state.val -= need;
    }
    return true;
}

void subSystem::tick(EffectEvent& event, SysRef& ref)
{
    generic_object* object = stateHolder(event);
    if (!object)
        return;
    if (ref.state == SS_Active) {
        const NamedRegistry<Formula>& requirements = type->requirements;
        for (size_t k = 0; k < requirements.size(); ++k) {
            if (object->getOrCreateState(requirements[k].name).getAvailable() < 0) {
                disable(object, ref);
                return;
            }
        }
        if (!payConsumption(object, event.time))
            disable(object, ref);
    } else if (ref.state == SS_Disabled && canPay(object)) {
        changeRequired(object, 1.f);
        ref.state = SS_Active;
    }
}
