// Effector instances: one effector of a subsystem instance, evaluated for it, with its save record.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "universe/effect_link.h"

class effector_def;
class EffectEvent;
class NameSpaces;
class generic_object;
struct EffectorState;
struct Formula;
class SaveFileWriter;
class SaveFileReader;

// One effect an effector causes on its target: the effect with its values, and how long it lasts.
struct caused_effect {
    effect_data data;
    float duration = 0;
};

// Script type `Effector`. Owned by its subsystem instance; read by the ships that fire it.
class effector {
public:
    const effector_def* def = nullptr;
    float range = 1000;
    float projSpeed = 150;
    float potentialDamage = 0;
    std::vector<float> values;
    std::vector<caused_effect> effects;

    // range, projectile speed, potential damage, the values (a 16-bit count, then the floats) and the caused
    // effects (a 16-bit count, then each duration and its six values).
    void save(SaveFileWriter& out) const;
    // Reads the record of an instance of `definition` (null: no values, no effects): SaveFileError 4 on a short
    // file, 5 when the record holds fewer values or caused effects than the definition.
    void load(SaveFileReader& in, const effector_def* definition);

    // Fires at the event's target at once (no trigger): caused effects as timed effects by the physical type,
    // then the effect graphics. The thread that ticks the event's `obj`, under its system lock.
    void fire(EffectEvent& event) const;
};

// An effector of a definition evaluated for one subsystem instance: one value per formula slot (an empty slot
// gives 0); then, with those values by name in the space U+0001, the caused effects with their durations, and the
// definition's range, projectile speed and potential damage where it gives them.
effector makeEffector(const effector_def* definition, const std::vector<std::unique_ptr<Formula>>& valueFormulas,
                      NameSpaces& spaces);

// Runs the definition's Tick function for the effector on an object's state (a subsystem's tick).
void tickEffector(EffectEvent& event, const effector& instance, EffectorState& state);
// Runs the definition's OnFire trigger: it decides from the state whether to fire.
void triggerEffector(EffectEvent& event, const effector& instance, EffectorState& state);
// The definition's Progress report (0 and 0 without one).
void effectorProgress(EffectEvent& event, const effector& instance, EffectorState& state, float& current,
                      float& total);

// Targeting. Conditions: every CanAttack function above 0, in order (an empty list passes). Weight: 0 without
// source or target or when the conditions fail; without AutoAttack functions 1, or 0 when `noWeightsMeansZero`;
// else the product of the weights, 0 as soon as it is 0.
bool checkTargetConditions(const effector_def& definition, generic_object* source, generic_object* target,
                           const effector& instance);
float evaluateTargetWeight(generic_object* source, const effector_def& definition, generic_object* target,
                           const effector& instance, bool noWeightsMeansZero);
