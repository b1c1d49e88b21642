// The effect event's references to its two objects.
#include "universe/effect_event.h"

#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"
#include "universe/internal/record_copies.h"
#include "universe/sys_ref.h"

namespace {
constinit thread_local RecordCopies<SysRef, 32> recordCopies;

// Whether the record is one of the holder's (a ship's subsystem, a planet's structure). Under the holder's lock.
bool holds(const generic_object& holder, const SysRef* record)
{
    if (holder.getKind() != kindPlanet)
        return holder.subsystemSlot(record) >= 0;
    const auto& planet = static_cast<const objHabitation&>(holder);
    for (size_t i = 0; i < planet.getStructureTotal(); ++i)
        if (&planet.getStructure(i).ref == record)
            return true;
    return false;
}

// Under the holder's lock.
SysRef* copyOf(SysRef* record)
{
    return recordCopies.take(record, [record](SysRef& copy) {
        copy.state = record->state;
        copy.HP = record->HP;
        copy.val1 = record->val1;
        copy.val2 = record->val2;
        copy.system = record->system;
    });
}
} // namespace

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

SysRef* seenRecord(generic_object* holder, SysRef* record)
{
    if (!record || !holder || holder->tickedByThisThread())
        return record;
    ObjectLockGuard hold(*holder);
    return holds(*holder, record) ? copyOf(record) : nullptr;
}

SysRef* seenRecord(const EffectEvent& event, SysRef* record)
{
    if (!record)
        return nullptr;
    // This thread's object's record first: no lock for it (a damage event's destination on the target's thread).
    for (generic_object* holder : {event.obj, event.target})
        if (holder && holder->tickedByThisThread() && holds(*holder, record))
            return record;
    bool askedAnother = false;
    for (generic_object* holder : {event.obj, event.target}) {
        if (!holder || holder->tickedByThisThread())
            continue;
        askedAnother = true;
        ObjectLockGuard hold(*holder);
        if (holds(*holder, record))
            return copyOf(record);
    }
    // Held by neither: gone from another thread's object (a planet's structure), or as before on one thread.
    return askedAnother ? nullptr : record;
}

SysRef* liveRecord(SysRef* record)
{
    const SysRef* original = recordCopies.originalOf(record);
    return original ? const_cast<SysRef*>(original) : record;
}
