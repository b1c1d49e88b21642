// Timed effects: an effect applied to an object for a while, after a start delay, ticked in 0.25-second steps.
#pragma once
#include "foundation/class_pools.h"
#include "universe/effect_event.h"
#include "universe/effect_link.h"

class SaveFileReader;
class SaveFileWriter;

// Its pool: 1000 blocks a pool, the general heap beyond them.
inline constinit PooledClass timedEffectPool{"timed_effect", 1000, false};

// Allocated from its class pool (blocks of its size, 1000 per chunk, cached per thread): the only thing
// threads share. Otherwise touched by the thread that ticks its carrier, under the carrier's system lock.
// Waiting while delay > 0, running while duration > 0, finished once tick returns true.
class timed_effect : public PoolAllocated<timed_effect, timedEffectPool> {
public:
    // The event's `obj` is the applying object, its `target` the carrier. Runs OnActive at once when the delay is
    // not above 0. Without an effect the event is ESC_DISABLE from the start (the carrier refuses it).
    timed_effect(const effect_data& data, generic_object* object, generic_object* target, float duration,
                 float delay, SysRef* source, SysRef* dest, TimedEffectFlag flags);
    timed_effect(const timed_effect&) = delete;
    timed_effect& operator=(const timed_effect&) = delete;

    // Advances by dt seconds; true when finished and to be deleted.
    bool tick(float dt);
    // Ended from outside: the next tick finishes it.
    void expire() { duration = delay = -1; }
    bool isExpired() const { return duration < 0 && delay < 0; }

    // The record inside the carrier's; effectFlags is not saved.
    void save(SaveFileWriter& out) const;
    // A timed effect from its record. Object ids that are not loaded yet are resolved by a post-load step.
    // Throws SaveFileError 4 on a short read and 5 on bad references.
    static timed_effect* load(SaveFileReader& in);

    effect_data data;
    EffectEvent event;
    float duration;         // seconds still to run; -1 after the last step
    float delay;            // seconds before OnActive; -1 once ended from outside
    float accumulated = 0;  // time gathered towards the next step
    TimedEffectFlag effectFlags;

    // The length of one step.
    static constexpr float step = 0.25f;

private:
    timed_effect(); // for load
};
