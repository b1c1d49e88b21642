// Effector targeting (conditions and weights) and firing by physical type: the caused effects become timed effects
// on the target.
#include <angelscript.h>

#include "design/effector.h"
#include "design/effects/effect_graphics_link.h"
#include "design/effects/effector_def.h"
#include "script/script_contexts.h"
#include "universe/effect_event.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/pending_hits.h"

namespace {

// A script weight: both objects go as handles, each with a reference of its own for the script to release. A
// failed call yields 0.
float scriptWeight(AngelScript::asIScriptFunction* function, generic_object* source, generic_object* target,
                   const effector* instance)
{
    HookCall call(function);
    if (!call)
        return 0;
    passBorrowedObject(call.get(), 0, source);
    passBorrowedObject(call.get(), 1, target);
    call->SetArgAddress(2, const_cast<effector*>(instance));
    return call.execute() ? call->GetReturnFloat() : 0.f;
}

// One condition or weight; an unbound one counts as 1.
float evaluate(const TargetWeigher& weigher, generic_object* source, generic_object* target, const effector& instance)
{
    switch (weigher.kind) {
    case EFK_Native:
        return weigher.target.plain ? weigher.target.plain(source, target, &instance) : 1.f;
    case EFK_Templated:
        return weigher.target.templated ? weigher.target.templated(source, target, &instance, weigher.templateArgs)
                                        : 1.f;
    case EFK_Script:
        return scriptWeight(weigher.target.script, source, target, &instance);
    default:
        return 1;
    }
}

// Every caused effect on the target with that delay; with `stopOnRefusal` the first refused one ends the row.
// False when one was refused.
bool causeEffects(const effector& instance, const EffectEvent& event, generic_object* target, float delay,
                  bool stopOnRefusal)
{
    bool allTaken = true;
    for (const caused_effect& caused : instance.effects) {
        if (addTimedEffectFromTick(*target, caused.data, caused.duration, delay, event.obj, event.getSource(),
                                   event.getDest(), TEF_None))
            continue;
        allTaken = false;
        if (stopOnRefusal)
            break;
    }
    return allTaken;
}

// From the source (the firing thread's own) to the target, as the target last published its place when another
// thread ticks it.
float distanceBetween(const generic_object* source, const generic_object* target)
{
    if (target->tickedByThisThread() && source->getParent() == target->getParent())
        return source->position.getDistanceFrom(target->position);
    return source->getPosition().getDistanceFrom(target->seenPosition());
}

// Every other object directly in the source's system, within reach of its edge, that passes the conditions. False
// when the source is outside a system (nothing happens then).
bool fireAreaOfEffect(const effector& instance, const EffectEvent& event)
{
    generic_object* source = event.obj;
    generic_object* system = source->getParent();
    if (!system || system->getKind() != kindSystem)
        return false;
    const float reach = source->radius + instance.range;
    for (generic_object* object : system->getChildren()) {
        if (!object || object == source || !object->isValid())
            continue;
        if (object->radius + reach < object->position.getDistanceFrom(source->position))
            continue;
        if (checkTargetConditions(*instance.def, source, object, instance))
            causeEffects(instance, event, object, 0, false);
    }
    return true;
}

} // namespace

bool checkTargetConditions(const effector_def& definition, generic_object* source, generic_object* target,
                           const effector& instance)
{
    for (const TargetWeigher& condition : definition.canAttack)
        if (!(evaluate(condition, source, target, instance) > 0))
            return false;
    return true;
}

float evaluateTargetWeight(generic_object* source, const effector_def& definition, generic_object* target,
                           const effector& instance, bool noWeightsMeansZero)
{
    if (!source || !target || !checkTargetConditions(definition, source, target, instance))
        return 0;
    if (definition.autoAttack.empty())
        return noWeightsMeansZero ? 0.f : 1.f;
    float weight = 1;
    for (const TargetWeigher& weigher : definition.autoAttack) {
        weight *= evaluate(weigher, source, target, instance);
        if (weight == 0)
            return 0;
    }
    return weight;
}

void effector::fire(EffectEvent& event) const
{
    generic_object* source = event.obj;
    generic_object* target = event.target;
    if (!def || !source || !source->isValid() || (target && !target->isValid()))
        return;
    if (def->physicalType == EPT_AreaOfEffect) {
        if (fireAreaOfEffect(*this, event))
            effectGraphicsLink->queueAreaOfEffect(*def->gfx, source, range);
        return;
    }
    if (!target)
        return;
    const bool shown = source != target;
    switch (def->physicalType) {
    case EPT_Bullet: {
        const float travelTime = projSpeed > 0 ? distanceBetween(source, target) / projSpeed : 0.f;
        causeEffects(*this, event, target, travelTime, false);
        if (shown)
            effectGraphicsLink->queueBullet(*def->gfx, source, target, projSpeed, travelTime);
        break;
    }
    case EPT_Missile:
        causeEffects(*this, event, target, 0, false);
        break;
    case EPT_Beam:
        if (causeEffects(*this, event, target, 0, true) && shown)
            effectGraphicsLink->queueBeam(*def->gfx, source, target, effects.empty() ? 1.f : effects[0].duration);
        break;
    default: // instant hits: a refusal ends the row without graphics
        if (causeEffects(*this, event, target, 0, true) && shown)
            effectGraphicsLink->queueInstant(*def->gfx, source, target);
        break;
    }
}
