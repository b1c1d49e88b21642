// Subsystem instances: evaluation with alter hooks, copy, and the values by name.
#include "design/subsystem.h"

#include "design/effects/effect.h"
#include "design/subsystem_def.h"
#include "foundation/named_values.h"

namespace {
// The instance's own values are entered under this name, which sorts after the builder's U+0001 list and before
// every printable name, so that they hide the builder's variables of the same name.
const std::wstring ownValuesSpace(1, wchar_t(2));

bool hasHooks(const std::vector<EvaluatedAlterHook>* hooks) { return hooks && !hooks->empty(); }
} // namespace

// Evaluates the definition in dependent steps: the list offsets fix the size of the value array,
// the values are computed first so that later formulas can read them by name, then the lists, and
// last the provisions. External hooks get their turn after each step's formulas, so they alter
// finished numbers.
subSystem::subSystem(const SubSystemDef& definition, NameSpaces& spaces,
                     const std::vector<EvaluatedAlterHook>* externalHooks)
    : type(&definition), builtFromDefinition(true)
{
    // Evaluated before the instance's own values enter the spaces, so availability sees only the
    // caller's variables. A result of 0 or less marks the instance invalid, but the build still
    // runs to its end.
    valid = calculateFormula(definition.availability.get(), spaces) > 0;
    NamedValues own;
    spaces.setSpace(&own, ownValuesSpace);
    placeLists();
    values.assign(hintsAt + definition.hints.size(), 0.f);
    evaluateValues(spaces, own, externalHooks);
    evaluateLists(spaces, externalHooks);
    evaluateProvisions(spaces);
    if (hasHooks(externalHooks))
        callAlterHooksByMode(*this, *externalHooks, SSVM_Provisions);
    // The list is a local of this constructor, so its pointer must leave the caller's spaces
    // before it goes out of scope.
    spaces.setSpace(nullptr, ownValuesSpace);
}

// Only the members named here are carried over, so a new one must be added by hand. alterHooks and
// builtFromDefinition are not taken from the other instance.
subSystem::subSystem(const subSystem& other)
    : type(other.type), valid(other.valid), scale(other.scale), values(other.values), costsAt(other.costsAt),
      consumptionAt(other.consumptionAt), requirementsAt(other.requirementsAt), hintsAt(other.hintsAt),
      effects(other.effects), effectors(other.effectors), triggerables(other.triggerables)
{
}

void subSystem::evaluateValues(NameSpaces& spaces, NamedValues& own, const std::vector<EvaluatedAlterHook>* hooks)
{
    for (const auto& info : type->values) {
        float& slot = values[size_t(info->index)];
        slot = calculateFormula(&info->formula, spaces);
        if (hasHooks(hooks))
            callAlterHooksByName(*this, *hooks, info->name); // may change the slot through the script methods
        // Entered after the hooks, so later formulas see the altered number: if a hook raises a
        // value from 10 to 20, a following formula that doubles it gives 40. A formula cannot see
        // this instance's values that come later in the registry.
        own.set(info->name, values[size_t(info->index)]);
    }
}

// Each non-empty list in its name order, then the hooks' by-mode forms for it.
void subSystem::evaluateLists(NameSpaces& spaces, const std::vector<EvaluatedAlterHook>* hooks)
{
    // The mode number indexes both arrays, so their order must follow the constants from
    // SSVM_Costs to SSVM_Hints. An empty list is skipped below together with its hooks.
    const NamedRegistry<Formula>* lists[4] = {&type->costs, &type->consumption, &type->requirements, &type->hints};
    const size_t starts[4] = {costsAt, consumptionAt, requirementsAt, hintsAt};
    for (int mode = SSVM_Costs; mode <= SSVM_Hints; ++mode) {
        const NamedRegistry<Formula>& list = *lists[mode];
        if (list.empty())
            continue;
        for (size_t k = 0; k < list.size(); ++k)
            values[starts[mode] + k] = calculateFormula(&list[k].value, spaces);
        if (hasHooks(hooks))
            callAlterHooksByMode(*this, *hooks, mode);
    }
}

void subSystem::evaluateProvisions(NameSpaces& spaces)
{
    // These are the hooks this instance offers to others, not ones applied to itself. Their
    // arguments become plain numbers here, so they can be used after the name spaces have changed.
    for (const SubSystemAlterHook& hook : type->alterHooks) {
        EvaluatedAlterHook evaluated{hook.byModeFunction, hook.byNameFunction, {}};
        for (const Formula& argument : hook.arguments)
            evaluated.arguments.push_back(calculateFormula(&argument, spaces));
        alterHooks.push_back(std::move(evaluated));
    }
    for (const effect_forms& forms : type->effects) {
        effect_data data;
        data.effect = forms.effect;
        const size_t declared = forms.effect ? forms.effect->valueNames.size() : 0;
        // At most six values are filled. With three declared and only the first given, the other
        // two become 0. An entry without an effect is still added, so positions match the
        // definition's list.
        for (size_t i = 0; i < declared && i < 6; ++i)
            data.values[i] = forms.given[i] ? calculateFormula(&forms.values[i], spaces) : 0.f;
        effects.push_back(data);
    }
    for (const effector_forms& forms : type->effectors)
        effectors.push_back(makeEffector(forms.effector, forms.values, spaces));
    for (const auto& entry : type->triggerables)
        triggerables.push_back(makeEffector(entry.value->effector, entry.value->values, spaces));
}

// All numbers share one array, values first. With 5 values, 2 costs, 1 consumption, no
// requirements and 3 hints, the lists start at 5, 7, 8 and 8, and the array holds 11.
void subSystem::placeLists()
{
    costsAt = type->values.size();
    consumptionAt = costsAt + type->costs.size();
    requirementsAt = consumptionAt + type->consumption.size();
    hintsAt = requirementsAt + type->requirements.size();
}

const float* subSystem::listAt(size_t from, size_t to) const
{
    // Only an instance built from its definition answers null for an empty list; otherwise go by
    // the count, not by the pointer.
    if (from >= to && builtFromDefinition)
        return nullptr;
    return values.data() + from;
}

float subSystem::standard(int which) const
{
    // The selector is 0 level, 1 size, 2 durability, 3 mass, and is not range-checked. setStandard
    // must keep the same order.
    const int32_t indices[4] = {type->levelIndex, type->sizeIndex, type->durabilityIndex, type->massIndex};
    const int32_t at = indices[which];
    return at >= 0 && size_t(at) < values.size() ? values[size_t(at)] : 0.f;
}

void subSystem::setStandard(int which, float v)
{
    const int32_t indices[4] = {type->levelIndex, type->sizeIndex, type->durabilityIndex, type->massIndex};
    const int32_t at = indices[which];
    // Setting a standard value the definition lacks does nothing.
    if (at >= 0 && size_t(at) < values.size())
        values[size_t(at)] = v;
}

// An unknown name gives 0, so the caller cannot tell it from a value that is 0.
float subSystem::value(const std::wstring& valueName) const
{
    const int at = type->valueIndex(valueName);
    return at >= 0 && size_t(at) < values.size() ? values[size_t(at)] : 0.f;
}

SubSystemFacts factsOf(const subSystem& instance)
{
    SubSystemFacts facts;
    facts.effectorCount = unsigned(instance.effectors.size());
    const SubSystemDef* definition = instance.type;
    facts.definition = definition;
    // Without a definition only the effector count is filled in.
    if (!definition)
        return facts;
    facts.tickRate = int(definition->tickRate);
    facts.providesWeapon = definition->hasWeapon;
    facts.hasDamageReactions = definition->hasDamageReactions();
    facts.hasPreDamageReactions = definition->hasPreDamageReactions();
    return facts;
}
