// The native effector functions, shared by the files that define them and the registries that name them.
#pragma once
#include <vector>

#include "design/effects/effector_def.h"

namespace effector_natives {

using Args = std::vector<int_templateArg>;

// Target conditions and weights: 1 or 0.
float canAttack(generic_object* source, generic_object* target, const effector* instance);
// The source comes before the target in each of these conditions, and both are pointers of the
// same type, so a call with the two swapped still compiles and asks the question the wrong way
// round.
float enemy(generic_object* source, generic_object* target, const effector* instance);
float friendly(generic_object* source, generic_object* target, const effector* instance);
float notFriendly(generic_object* source, generic_object* target, const effector* instance);
float unowned(generic_object* source, generic_object* target, const effector* instance);
float any(generic_object* source, generic_object* target, const effector* instance);
float isPlanet(generic_object* source, generic_object* target, const effector* instance);
float isShip(generic_object* source, generic_object* target, const effector* instance);
float emptyPlanet(generic_object* source, generic_object* target, const effector* instance);
float disabledShip(generic_object* source, generic_object* target, const effector* instance);
// With its trailing argument list this has another function type than the conditions above, so a
// pointer to one cannot stand in for the other. Adding or dropping the parameter means changing
// the registry entry that names the function too.
float canStore(generic_object* source, generic_object* target, const effector* instance, const Args& args);
float canTransfer(generic_object* source, generic_object* target, const effector* instance, const Args& args);

// Triggers (OnFire) and the tick.
void fire(EffectEvent& event, const effector& instance, EffectorState& state);
// The instance comes as const and the state does not, so what a trigger has to remember from one
// call to the next belongs in the state.
void timed(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args);
void timedShot(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args);
void charged(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args);
void multiPulse(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args);
void multiPulseCost(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args);
void reload(EffectEvent& event, const effector& instance, EffectorState& state);

// Progress reports.
void timedProgress(EffectEvent& event, const effector& instance, EffectorState& state, float& current, float& total);
// The report comes back through current and total, as there is no return value; the caller
// supplies both variables. Unlike timedProgress it needs the argument list, in the same form as
// multiPulse takes it.
void multiPulseProgress(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args,
                        float& current, float& total);
void stateProgress(EffectEvent& event, const effector& instance, EffectorState& state, const Args& args,
                   float& current, float& total);

} // namespace effector_natives
