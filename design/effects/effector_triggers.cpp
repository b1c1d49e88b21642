// The native effector triggers (when to fire, from the per-object state), the reload tick and the progress reports.
#include "design/internal/effector_natives.h"
#include "design/effector.h"
#include "empire/resources.h"
#include "foundation/random.h"
#include "universe/effect_event.h"
#include "universe/generic_object.h"
#include "universe/object_state.h"
#include "universe/sys_ref.h"

namespace effector_natives {

namespace {

// An argument's value for this call: a state's available amount on the event's object, val1 or val2 of the state
// record, one of the effector's values, or the constant.
float resolve(const int_templateArg& arg, const EffectEvent& event, const effector& instance,
              const EffectorState& state)
{
    switch (arg.kind) {
    case int_templateArg::String: {
        const State* s = event.obj ? event.obj->findState(*arg.text) : nullptr;
        return s ? s->getAvailable() : 0.f;
    }
    case int_templateArg::ValueIndex:
        return arg.index == 0 ? state.val1 : state.val2;
    case int_templateArg::StateIndex:
        return size_t(arg.index) < instance.values.size() ? instance.values[size_t(arg.index)] : 0.f;
    case int_templateArg::StaticValue:
        return arg.number;
    }
    return 0;
}

float argAt(const Args& args, size_t i, const EffectEvent& event, const effector& instance,
            const EffectorState& state, float fallback = 0)
{
    return i < args.size() ? resolve(args[i], event, instance, state) : fallback;
}

// 1 for no spread, else a factor in [1 - p, 1 + p).
float spreadFactor(float p) { return p <= 0 ? 1.f : (1 - p) + randomf(2 * p); }

// Takes the cost from the state that the string argument names on the event's object; false (nothing taken) when
// that state holds less than the cost.
bool pay(const EffectEvent& event, const int_templateArg& arg, float cost)
{
    State* paid = event.obj && arg.kind == int_templateArg::String ? event.obj->findState(*arg.text) : nullptr;
    if ((paid ? paid->getAvailable() : 0.f) < cost)
        return false;
    if (paid)
        removeStateAmount(*event.obj, *paid, cost);
    return true;
}

void shoot(EffectEvent& event, const effector& instance) { instance.fire(event); }

} // namespace

void fire(EffectEvent& event, const effector& instance, EffectorState&) { shoot(event, instance); }

void timed(EffectEvent& event, const effector& instance, EffectorState& s, const Args& args)
{
    if (s.val1 > 0)
        return;
    shoot(event, instance);
    s.val1 = argAt(args, 0, event, instance, s) * spreadFactor(argAt(args, 1, event, instance, s));
    s.val2 = s.val1;
}

void timedShot(EffectEvent& event, const effector& instance, EffectorState& s, const Args& args)
{
    if (s.val1 > 0)
        return;
    if (!pay(event, args[1], argAt(args, 2, event, instance, s)))
        return;
    shoot(event, instance);
    s.val1 = argAt(args, 0, event, instance, s) * spreadFactor(argAt(args, 3, event, instance, s));
    s.val2 = s.val1;
}

void charged(EffectEvent& event, const effector& instance, EffectorState& s, const Args& args)
{
    if (s.val1 < argAt(args, 0, event, instance, s))
        return;
    shoot(event, instance);
    s.val1 = 0;
}

void multiPulse(EffectEvent& event, const effector& instance, EffectorState& s, const Args& args)
{
    if (s.val1 > 0)
        return;
    if (s.val2 > 0) {
        shoot(event, instance);
        s.val2 -= 1;
        if (s.val2 != 0) {
            s.val1 = argAt(args, 0, event, instance, s);
            return;
        }
    }
    s.val2 = argAt(args, 2, event, instance, s);
    s.val1 = argAt(args, 1, event, instance, s);
}

void multiPulseCost(EffectEvent& event, const effector& instance, EffectorState& s, const Args& args)
{
    if (s.val1 > 0)
        return;
    if (s.val2 < 0)
        s.val2 = 0;
    const float pulses = argAt(args, 2, event, instance, s);
    if (pulses > s.val2) {
        const float cost = argAt(args, 4, event, instance, s);
        // The shot comes first: what it causes may still see the state before the payment.
        if (cost > 0) {
            State* paid = event.obj && args[3].kind == int_templateArg::String ? event.obj->findState(*args[3].text)
                                                                                : nullptr;
            if (!paid || paid->getAvailable() < cost)
                return;
            shoot(event, instance);
            removeStateAmount(*event.obj, *paid, cost);
        } else {
            shoot(event, instance);
        }
        s.val2 += 1;
        s.val1 = argAt(args, 0, event, instance, s);
    }
    if (pulses <= s.val2) {
        s.val2 = 0;
        s.val1 = argAt(args, 1, event, instance, s);
    }
}

void reload(EffectEvent& event, const effector&, EffectorState& s) { s.val1 -= event.time; }

void timedProgress(EffectEvent&, const effector&, EffectorState& s, float& current, float& total)
{
    current = s.val1;
    total = s.val2;
}

void multiPulseProgress(EffectEvent& event, const effector& instance, EffectorState& s, const Args& args,
                        float& current, float& total)
{
    current = s.val1;
    total = argAt(args, s.val2 <= 0 ? 1 : 0, event, instance, s);
}

void stateProgress(EffectEvent& event, const effector&, EffectorState&, const Args& args, float& current,
                   float& total)
{
    const State* s = event.obj && args[0].kind == int_templateArg::String ? event.obj->findState(*args[0].text)
                                                                          : nullptr;
    current = s ? s->val : 0.f;
    total = s ? s->max : 0.f;
}

} // namespace effector_natives
