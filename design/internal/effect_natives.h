// The native effect functions, shared by the files that define them and the registries that name them.
#pragma once
#include <vector>

#include "design/effects/effect.h"

namespace effect_natives {

using Args = std::vector<templateArg>;

// An argument's value for this call: a state's available amount on the event's object, one of the effect's
// values, or the constant.
float resolve(const templateArg& arg, const EffectEvent& event, const effect_data& data);
// The optional argument i, or `fallback` when the file gave fewer.
float resolveOr(const Args& args, size_t i, const EffectEvent& event, const effect_data& data, float fallback);

// On states: amounts, maxima, requirements (on the target), generation, drain and production (on the object).
void addAmount(EffectEvent& e, const effect_data& d, const Args& a);
void subAmount(EffectEvent& e, const effect_data& d, const Args& a);
void addRequire(EffectEvent& e, const effect_data& d, const Args& a);
void subRequire(EffectEvent& e, const effect_data& d, const Args& a);
void addMax(EffectEvent& e, const effect_data& d, const Args& a);
void subMax(EffectEvent& e, const effect_data& d, const Args& a);
void addMaxTracked(EffectEvent& e, const effect_data& d, const Args& a);
void subMaxTracked(EffectEvent& e, const effect_data& d, const Args& a);
void generate(EffectEvent& e, const effect_data& d, const Args& a);
void generateNoCargo(EffectEvent& e, const effect_data& d, const Args& a);
void drain(EffectEvent& e, const effect_data& d, const Args& a);
void produce(EffectEvent& e, const effect_data& d, const Args& a);
void produceNoCargo(EffectEvent& e, const effect_data& d, const Args& a);

// On objects: speed, cargo and bay space, research, repair, population; and the plain Death and Skip.
void incSpeed(EffectEvent& e, const effect_data& d, const Args& a);
void decSpeed(EffectEvent& e, const effect_data& d, const Args& a);
void addCargoSpace(EffectEvent& e, const effect_data& d, const Args& a);
void subCargoSpace(EffectEvent& e, const effect_data& d, const Args& a);
void addShipSpace(EffectEvent& e, const effect_data& d, const Args& a);
void subShipSpace(EffectEvent& e, const effect_data& d, const Args& a);
void incResearch(EffectEvent& e, const effect_data& d, const Args& a);
void decResearch(EffectEvent& e, const effect_data& d, const Args& a);
void repair(EffectEvent& e, const effect_data& d, const Args& a);
void addMaxPop(EffectEvent& e, const effect_data& d, const Args& a);
void subMaxPop(EffectEvent& e, const effect_data& d, const Args& a);
void death(EffectEvent& e, const effect_data& d);
void skip(EffectEvent& e, const effect_data& d);

}
