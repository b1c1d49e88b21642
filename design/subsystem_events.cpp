// Subsystem events and the tick: the effects' reactions, requirements and consumption on the object's states,
// disabling and re-activation.
#include "design/effects/effect.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "universe/effect_event.h"
#include "universe/generic_object.h"
#include "universe/sys_ref.h"

namespace {

// The event of a subsystem event: the object as object and target, time 1, the record as destination. It holds a
// reference to the object while it lives.
struct SubSystemEvent : EffectEvent {
    SubSystemEvent(generic_object* object, SysRef& ref) : EffectEvent(object, 1.0f, object) { setDest(&ref); }
};

// The event's states are its target's, or its object's when it has no target.
generic_object* stateHolder(const EffectEvent& event) { return event.target ? event.target : event.obj; }

bool handles(const SubSystemDef* d, uint16_t bit) { return (d->eventMask & bit) != 0; }

// Runs one reaction of every effect when some effect handles the event.
template <class React>
void everyEffect(const subSystem& instance, generic_object* object, SysRef& ref, uint16_t bit, const React& react)
{
    if (!handles(instance.type, bit))
        return;
    SubSystemEvent event(object, ref);
    for (const effect_data& data : instance.effects)
        react(*data.effect, event, data);
}

} // namespace

// Adds (sign 1) or takes back (-1) the requirement amounts on the object's states.
void subSystem::changeRequired(generic_object* object, float sign) const
{
    const NamedRegistry<Formula>& requirements = type->requirements;
    for (size_t k = 0; k < requirements.size(); ++k)
        object->getOrCreateState(requirements[k].name).required += sign * values[requirementsAt + k];
}

// The effects' activation (with construction and Once first for a new subsystem); false when one of them answered
// DISABLE, which leaves the record disabled.
bool subSystem::runActivation(EffectEvent& event, SysRef& ref, bool withBuild)
{
    for (const effect_data& data : effects) {
        if (withBuild)
            data.effect->OnConstruct(event, data);
        data.effect->OnActive(event, data);
        if (withBuild)
            data.effect->Once(event, data);
        if (event.state == ESC_DISABLE) {
            ref.state = SS_Disabled;
            return false;
        }
    }
    return true;
}

void subSystem::onBuilt(generic_object* object, SysRef& ref)
{
    SubSystemEvent event(object, ref);
    if (runActivation(event, ref, true))
        changeRequired(object, 1.f);
}

void subSystem::onActivate(generic_object* object, SysRef& ref)
{
    SubSystemEvent event(object, ref);
    if (!handles(type, EFB_OnActive) || runActivation(event, ref, false))
        changeRequired(object, 1.f);
}

void subSystem::onDeactivate(generic_object* object, SysRef& ref)
{
    everyEffect(*this, object, ref, EFB_OnDeactive,
                [](const effect_handler& e, EffectEvent& event, const effect_data& data) { e.OnDeactive(event, data); });
    changeRequired(object, -1.f);
}

void subSystem::onConstruct(generic_object* object, SysRef& ref)
{
    everyEffect(*this, object, ref, EFB_OnConstruct,
                [](const effect_handler& e, EffectEvent& event, const effect_data& data) { e.OnConstruct(event, data); });
}

void subSystem::onDestruct(generic_object* object, SysRef& ref)
{
    everyEffect(*this, object, ref, EFB_OnDestruct,
                [](const effect_handler& e, EffectEvent& event, const effect_data& data) { e.OnDestruct(event, data); });
}

void subSystem::onOwnerChange(generic_object* object, SysRef& ref, empire* previous, empire* next)
{
    everyEffect(*this, object, ref, EFB_OnOwnerChange,
                [&](const effect_handler& e, EffectEvent& event, const effect_data& data) {
                    e.OnOwnerChange(event, data, previous, next);
                });
}

void subSystem::disable(EffectEvent& event, generic_object* object, SysRef& ref)
{
    ref.state = SS_Disabled;
    onDeactivate(object, ref);
    event.state = ESC_NOCHANGE;
    event.setDest(nullptr);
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

// The effects' and the effectors' ticks; false when one of them answered DISABLE.
bool subSystem::tickProvisions(EffectEvent& event, SysRef& ref)
{
    if (handles(type, EFB_Tick)) {
        for (const effect_data& data : effects) {
            data.effect->Tick(event, data);
            if (event.state == ESC_DISABLE)
                return false;
        }
    }
    for (size_t j = 0; j < effectors.size(); ++j) {
        if (!ref.effectorStates)
            break;
        tickEffector(event, effectors[j], ref.effectorStates[j]);
        if (event.state == ESC_DISABLE)
            return false;
    }
    return true;
}

void subSystem::tick(EffectEvent& event, SysRef& ref)
{
    generic_object* object = stateHolder(event);
    if (!object)
        return;
    event.setDest(&ref);
    if (ref.state == SS_Active) {
        const NamedRegistry<Formula>& requirements = type->requirements;
        for (size_t k = 0; k < requirements.size(); ++k) {
            if (object->getOrCreateState(requirements[k].name).getAvailable() < 0) {
                disable(event, object, ref);
                return;
            }
        }
        if (!payConsumption(object, event.time) || !tickProvisions(event, ref))
            disable(event, object, ref);
    } else if (ref.state == SS_Disabled && canPay(object)) {
        if (handles(type, EFB_OnActive)) {
            for (const effect_data& data : effects) {
                data.effect->OnActive(event, data);
                if (event.state == ESC_DISABLE)
                    return;
            }
        }
        changeRequired(object, 1.f);
        event.state = ESC_NOCHANGE;
        ref.state = SS_Active;
    }
}
