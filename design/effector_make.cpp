// Effector instances made from their definitions, and their ticks.
#include "design/effector.h"

#include "design/effects/effector_def.h"
#include "foundation/formula.h"
#include "universe/sys_ref.h"

effector makeEffector(const effector_def* definition, const std::vector<std::unique_ptr<Formula>>& valueFormulas,
                      NamedList& spaces)
{
    effector made;
    made.def = definition;
    made.values.reserve(valueFormulas.size());
    for (const std::unique_ptr<Formula>& formula : valueFormulas)
        made.values.push_back(calculateFormula(formula.get(), spaces));
    if (!definition)
        return made;
    if (definition->range)
        made.range = calculateFormula(definition->range.get(), spaces);
    if (definition->projectileSpeed)
        made.projSpeed = calculateFormula(definition->projectileSpeed.get(), spaces);
    if (definition->potentialDamage)
        made.potentialDamage = calculateFormula(definition->potentialDamage.get(), spaces);
    return made;
}

void tickEffector(EffectEvent& event, const effector& instance, EffectorState& state)
{
    if (!instance.def)
        return;
    const EffectorTrigger& tick = instance.def->tick;
    if (tick.kind == EFK_Native && tick.target.plain)
        tick.target.plain(event, instance, state);
    else if (tick.kind == EFK_Templated && tick.target.templated)
        tick.target.templated(event, instance, state, tick.templateArgs);
}
