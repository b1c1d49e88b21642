// Effector instances made from their definitions, and the calls of their trigger, tick and progress functions.
#include <angelscript.h>

#include "design/effector.h"
#include "design/effects/effect.h"
#include "design/effects/effector_def.h"
#include "foundation/formula.h"
#include "foundation/named_values.h"
#include "script/script_contexts.h"
#include "universe/sys_ref.h"

namespace {

// The effector's own values, by name, for its caused effects' formulas (the space U+0001). The builder's entry
// under that name is put back afterwards, however the evaluation ends.
class OwnValuesSpace {
public:
    // The previous entry is fetched before setSpace replaces it, and the list is filled before it
    // is published. Names and values pair up by position; the shorter list sets the limit, so 3
    // names with 2 values set only the first two.
    OwnValuesSpace(NameSpaces& builder, const effector_def& definition, const std::vector<float>& values)
        : spaces(builder), previous(builder.space(name()))
    {
        for (size_t i = 0; i < definition.valueNames.size() && i < values.size(); ++i)
            own.set(*definition.valueNames[i], values[i]);
        spaces.setSpace(&own, name());
    }
    // The builder holds a pointer to a member of this object, so the old entry must be back before
    // that member is destroyed, also when a formula throws.
    ~OwnValuesSpace() { spaces.setSpace(previous, name()); }
    // A copy would restore the entry a second time, while the builder still pointed at the list
    // inside the original.
    OwnValuesSpace(const OwnValuesSpace&) = delete;
    OwnValuesSpace& operator=(const OwnValuesSpace&) = delete;

private:
    static const std::wstring& name()
    {
        static const std::wstring reserved(1, wchar_t(1));
        return reserved;
    }
    NameSpaces& spaces;
    NamedList* previous;
    NamedValues own;
};

// Evaluates one caused effect's formulas. It must run while an OwnValuesSpace is alive, or the
// formulas could not find the effector's own values.
caused_effect causedEffect(const effector_def::effector_effect& forms, NameSpaces& spaces)
{
    caused_effect made;
    made.duration = forms.duration ? calculateFormula(forms.duration.get(), spaces) : 0.f;
    made.data.effect = forms.effect;
    const size_t declared = forms.effect ? forms.effect->valueNames.size() : 0;
    // Bounded by the names the effect declares and by the fixed size of the value array. The
    // definition must have a slot for each index reached, though the slot may be empty and then
    // gives 0.
    for (size_t i = 0; i < declared && i < made.data.values.size(); ++i)
        made.data.values[i] = forms.values[i] ? calculateFormula(forms.values[i].get(), spaces) : 0.f;
    return made;
}

float formulaOr(const std::unique_ptr<Formula>& formula, NameSpaces& spaces, float fallback)
{
    return formula ? calculateFormula(formula.get(), spaces) : fallback;
}

// A script OnFire, Tick or Progress function: the event, the effector and the state go by address.
void callScript(AngelScript::asIScriptFunction* function, EffectEvent& event, const effector& instance,
                EffectorState& state, float* current = nullptr, float* total = nullptr)
{
    HookCall call(function);
    if (!call)
        return;
    call->SetArgAddress(0, &event);
    // SetArgAddress takes a plain void pointer, hence the cast; the instance is passed by address
    // and not copied.
    call->SetArgAddress(1, const_cast<effector*>(&instance));
    call->SetArgAddress(2, &state);
    // The two outputs go together: only a Progress call passes them, so trigger and tick functions
    // get three arguments and Progress functions five.
    if (current) {
        call->SetArgAddress(3, current);
        call->SetArgAddress(4, total);
    }
    call.execute();
}

// Shared by OnFire and Tick, which have the same signature. A kind without a bound function falls
// through and does nothing.
void callTrigger(const EffectorTrigger& function, EffectEvent& event, const effector& instance, EffectorState& state)
{
    if (function.kind == EFK_Native && function.target.plain)
        function.target.plain(event, instance, state);
    else if (function.kind == EFK_Templated && function.target.templated)
        function.target.templated(event, instance, state, function.templateArgs);
    else if (function.kind == EFK_Script)
        callScript(function.target.script, event, instance, state);
}

} // namespace

effector makeEffector(const effector_def* definition, const std::vector<std::unique_ptr<Formula>>& valueFormulas,
                      NameSpaces& spaces)
{
    effector made;
    made.def = definition;
    made.values.reserve(valueFormulas.size());
    // Evaluated before the effector's own space is installed, so these formulas see the builder's
    // spaces as the caller left them. The order of results is what ties each value to its name in
    // the definition.
    for (const std::unique_ptr<Formula>& formula : valueFormulas)
        made.values.push_back(calculateFormula(formula.get(), spaces));
    if (!definition)
        return made;
    // Needs the finished values and must stay in scope to the end of the function, since the
    // caused effects and the three formulas after them may all use the effector's values by name.
    OwnValuesSpace own(spaces, *definition, made.values);
    for (const effector_def::effector_effect& forms : definition->effects)
        made.effects.push_back(causedEffect(forms, spaces));
    // The fallbacks equal the initial values of the fields, so a definition without these formulas
    // gives the same numbers as the early return for a null definition.
    made.range = formulaOr(definition->range, spaces, 1000.f);
    made.projSpeed = formulaOr(definition->projectileSpeed, spaces, 150.f);
    made.potentialDamage = formulaOr(definition->potentialDamage, spaces, 0.f);
    return made;
}

void tickEffector(EffectEvent& event, const effector& instance, EffectorState& state)
{
    if (instance.def)
        callTrigger(instance.def->tick, event, instance, state);
}

void triggerEffector(EffectEvent& event, const effector& instance, EffectorState& state)
{
    if (instance.def)
        callTrigger(instance.def->onFire, event, instance, state);
}

void effectorProgress(EffectEvent& event, const effector& instance, EffectorState& state, float& current,
                      float& total)
{
    // Cleared first, so that a missing definition, an unbound function or a script call that
    // cannot be set up reports 0 of 0 and not the caller's old numbers.
    current = total = 0;
    if (!instance.def)
        return;
    // Dispatched here and not through callTrigger, because progress functions take two more
    // arguments.
    const EffectorProgress& function = instance.def->progress;
    if (function.kind == EFK_Native && function.target.plain)
        function.target.plain(event, instance, state, current, total);
    else if (function.kind == EFK_Templated && function.target.templated)
        function.target.templated(event, instance, state, function.templateArgs, current, total);
    else if (function.kind == EFK_Script)
        callScript(function.target.script, event, instance, state, &current, &total);
}
