// Effect definitions, timed effects on objects and effect events: the least that universe objects call.
#pragma once
#include <string>

#include "foundation/class_pools.h"
#include "universe/effect_link.h"

class generic_object;

// An effect definition; the registry keeps them in registration order, which is also the order of the save's
// effect-name table.
class effect_generic {
public:
    explicit effect_generic(const std::wstring& effectName) : name(effectName) {}
    std::wstring name;
};

// Adds a definition (data loading); the registry owns it.
effect_generic* registerEffect(const std::wstring& name);
void clearEffects();
const effect_generic* findEffectByName(const std::wstring& name);

// One effect running on an object for a while, after a delay. Holds references to its source and target.
class timed_effect : public PoolAllocated<timed_effect, PoolKind::timed_effect> {
public:
    timed_effect(const EffectValue& effect, generic_object* target, float duration, float delay,
                 generic_object* source, TimedEffectFlag flag);
    ~timed_effect();
    timed_effect(const timed_effect&) = delete;
    timed_effect& operator=(const timed_effect&) = delete;

    // True once its time is over (or it was marked expired).
    bool tick(float dt);

    EffectValue effect;
    generic_object* source; // a reference, or null
    generic_object* target; // a reference
    float delay;
    float remaining;        // -1 marks it expired
    double time = 0;        // -1.0 marks it expired
    TimedEffectFlag flag;
};

// What a damage event carries to the object it hits (script type `Event`).
class EffectEvent {
public:
    generic_object* source = nullptr;
    generic_object* target = nullptr;
    float amount = 0; // shared by time and damage
};

// Installs the universe's view of effects (start-up).
void installUniverseEffectLink();
