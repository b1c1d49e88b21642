// The registries of native effector functions that the Effectors file names: target weights (which serve as
// conditions too), triggers (OnFire), ticks and progress reports, each with a plain and a templated part. Complete
// before the first lookup and never changed afterwards, so any thread may read them.
#pragma once
#include <string>
#include <vector>

#include "design/effects/effector_def.h"
#include "design/effects/internal/template_rule.h"
#include "foundation/named_registry.h"

template <class Function>
struct EffectorNativeEntry {
    Function function = nullptr;
    TemplateRule rule{}; // templated entries only
};

// One function kind's two parts.
template <class Plain, class Templated>
struct EffectorFunctionRegistry {
    const char* kindName; // in listings: "Target weight", "OnFire", "Tick", "Progress"
    NamedRegistry<EffectorNativeEntry<Plain>> plain;
    NamedRegistry<EffectorNativeEntry<Templated>> templated;
};

using WeightRegistry = EffectorFunctionRegistry<WeightFunction, TemplateWeightFunction>;
using TriggerRegistry = EffectorFunctionRegistry<TriggerFunction, TemplateTriggerFunction>;
using ProgressRegistry = EffectorFunctionRegistry<ProgressFunction, TemplateProgressFunction>;

const WeightRegistry& targetWeightFunctions();
const TriggerRegistry& onFireFunctions();
const TriggerRegistry& tickFunctions();
const ProgressRegistry& progressFunctions();

// The checker of a templated entry: logs what is wrong with the arguments; false refuses the binding.
bool checkEffectorArgs(const char* name, const TemplateRule& rule, const std::vector<int_templateArg>& args,
                       const char* file, int line);
