// The effect event's references to its two objects.
#include "universe/effect_event.h"

#include "universe/generic_object.h"
#include "universe/object_registry.h"

EffectEvent::EffectEvent(generic_object* object, float stepTime, generic_object* onTarget)
    : obj(object), target(onTarget), time(stepTime)
{
    hold();
}

EffectEvent::~EffectEvent() { letGo(); }

void EffectEvent::setObjects(generic_object* object, generic_object* onTarget)
{
    generic_object* oldObj = obj;
    generic_object* oldTarget = target;
    obj = object;
    target = onTarget;
    hold();
    // Dropped after the new ones are held: the same object may come back.
    if (oldTarget && oldTarget != oldObj)
        releaseObject(oldTarget);
    if (oldObj)
        releaseObject(oldObj);
}

void EffectEvent::reset(generic_object* object, float stepTime, generic_object* onTarget)
{
    setObjects(object, onTarget);
    state = ESC_NOCHANGE;
    setSource(nullptr);
    setDest(nullptr);
    time = stepTime;
    custom = 0;
    flags = 0;
}

void EffectEvent::hold()
{
    if (obj)
        obj->addRef();
    if (target && target != obj)
        target->addRef();
}

void EffectEvent::letGo()
{
    if (target && target != obj)
        releaseObject(target);
    if (obj)
        releaseObject(obj);
    obj = target = nullptr;
}
