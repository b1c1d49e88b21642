// The timed effect's life: OnActive after the delay, one 0.25-second Tick per call while time lasts, then a shorter
// final step and OnDeactive.
#include "design/effects/timed_effect.h"

#include "design/effects/effect.h"

// Starts an effect on its carrier and runs it down through repeated tick calls. The delay is used
// up first, then time gathers in `accumulated` and is paid out in steps, with `event.state` able
// to end the run early.
timed_effect::timed_effect(const effect_data& effectData, generic_object* object, generic_object* target,
                           float runFor, float startDelay, SysRef* source, SysRef* dest, TimedEffectFlag flags)
    : data(effectData), event(object, 0.f, target), duration(runFor), delay(startDelay), effectFlags(flags)
{
    event.setSource(source);
    event.setDest(dest);
    if (!data.effect)
        event.state = ESC_DISABLE;
    else if (delay <= 0)
        data.effect->OnActive(event, data);
}

timed_effect::timed_effect() : event(nullptr, 0.f, nullptr), duration(-1), delay(-1), effectFlags(TEF_None) {}

bool timed_effect::tick(float dt)
{
    // This must come before any use of data.effect, which may be null: the constructor disables
    // the event in that case.
    if (event.state == ESC_DISABLE)
        return true;
    if (delay <= 0 && duration <= 0)
        return true;
    if (delay > 0) {
        if (delay > dt) {
            delay -= dt;
            return false;
        }
        // Time beyond the delay counts towards the first step: a delay of 0.1 with dt 0.25 leaves
        // 0.15.
        dt -= delay;
        delay = 0;
        data.effect->OnActive(event, data);
    }
    accumulated += dt;
    // One step at most is paid per call, and the surplus is kept: 0.3 gathered leaves 0.05.
    if (accumulated >= step && duration > accumulated) {
        accumulated -= step;
        duration -= step;
        event.time = step;
        data.effect->Tick(event, data);
        if (event.state != ESC_DISABLE && duration != 0)
            return false;
        data.effect->OnDeactive(event, data);
        return true;
    }
    if (duration <= accumulated) {
        // The last Tick covers all the time left, which a long call can make more than one step:
        // duration 1 with dt 2 gives a single Tick of 1 second.
        event.time = duration;
        duration = -1;
        data.effect->Tick(event, data);
        data.effect->OnDeactive(event, data);
        return true;
    }
    return false;
}
