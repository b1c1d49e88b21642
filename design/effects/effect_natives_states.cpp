// The native effect functions on states: amounts with cargo spill, maxima (tracked in the owner's stats or not),
// requirements, generation, drain and production.
#include <algorithm>

#include "design/effects/internal/state_amounts.h"
#include "design/internal/effect_natives.h"
#include "foundation/text_convert.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"

namespace {

using effect_natives::Args;
using effect_natives::resolve;

// The available amount of a state of the event's object. An effect a hit caused runs on its target's thread, and
// another thread may tick its source: that object's state list is then read (the state made when missing) under the
// source's own lock, as any other thread would change it. Rare: only a state-named amount of such an effect.
float availableOn(generic_object& object, const std::wstring& name)
{
    if (object.tickedByThisThread())
        return object.getOrCreateState(name).getAvailable();
    ObjectLockGuard hold(object);
    return object.getOrCreateState(name).getAvailable();
}

State* targetState(EffectEvent& event, const templateArg& name)
{
    return event.target ? &event.target->getOrCreateState(*name.text) : nullptr;
}

void raiseMax(State& s, float x, float fill)
{
    s.max += x;
    if (fill > 0)
        s.val += fill * x;
}

void lowerMax(State& s, float x)
{
    s.max -= x;
    if (s.val > s.max)
        s.val = s.max;
}

// An owner's stat changes by `amount`: a rise counts as gained, a fall as lost.
void trackStat(const generic_object* object, const templateArg& stat, float amount)
{
    ObjectOwner* owner = object ? object->getObjectOwner() : nullptr;
    if (isValidOwner(owner))
        owner->addToStat(toNarrow(*stat.text).c_str(), 1, amount);
}

} // namespace

namespace effect_natives {

// An argument's value for this call: a state's available amount on the event's object, one of the effect's
// values, or the constant.
float resolve(const templateArg& arg, const EffectEvent& event, const effect_data& data)
{
    switch (arg.kind) {
    case templateArg::StateName: return event.obj ? availableOn(*event.obj, *arg.text) : 0.f;
    case templateArg::ValueName: return arg.index >= 0 && arg.index < maxEffectValues ? data.values[arg.index] : 0.f;
    case templateArg::Number: return arg.number;
    }
    return 0.f;
}

// The optional argument i, or `fallback` when the file gave fewer.
float resolveOr(const Args& args, size_t i, const EffectEvent& event, const effect_data& data, float fallback)
{
    return i < args.size() ? resolve(args[i], event, data) : fallback;
}

void addAmount(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->add(resolve(a[0], e, d), *e.target);
}

void subAmount(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->consume(resolve(a[0], e, d), *e.target);
}

void addRequire(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->required += resolve(a[0], e, d);
}

void subRequire(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->required -= resolve(a[0], e, d);
}

void addMax(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        raiseMax(*s, resolve(a[0], e, d), resolveOr(a, 2, e, d, 0.f));
}

void subMax(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        lowerMax(*s, resolve(a[0], e, d));
}

void addMaxTracked(EffectEvent& e, const effect_data& d, const Args& a)
{
    State* s = targetState(e, a[1]);
    if (!s)
        return;
    const float x = resolve(a[0], e, d);
    raiseMax(*s, x, resolve(a[2], e, d));
    trackStat(e.target, a[3], x);
}

void subMaxTracked(EffectEvent& e, const effect_data& d, const Args& a)
{
    State* s = targetState(e, a[1]);
    if (!s)
        return;
    const float x = resolve(a[0], e, d);
    lowerMax(*s, x);
    trackStat(e.target, a[2], -x);
}

void generate(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        generateInto(*e.obj, *a[0].text, resolve(a[1], e, d) * e.time, true);
}

void generateNoCargo(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        generateInto(*e.obj, *a[0].text, resolve(a[1], e, d) * e.time, false);
}

void drain(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (!e.obj)
        return;
    State& s = e.obj->getOrCreateState(*a[0].text);
    if (s.val + s.inCargo > 0)
        s.consume(std::min(resolve(a[1], e, d) * e.time, s.val), *e.obj);
}

void produce(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        produceFrom(*e.obj, *a[0].text, *a[1].text, resolve(a[2], e, d) * e.time, resolve(a[3], e, d), true);
}

void produceNoCargo(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        produceFrom(*e.obj, *a[0].text, *a[1].text, resolve(a[2], e, d) * e.time, resolve(a[3], e, d), false);
}

}
