// What becomes of a design later: copies for other empires, revisions under better technology, the gain a revision
// would bring, and the newest design of a revision chain.
#include <algorithm>

#include "design/hull_list.h"
#include "design/internal/build_variables.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"

namespace {

// A copied design keeps its name when it already begins with its source owner's name (the first six characters;
// a shorter name must match whole), else it is named after that owner.
std::wstring copiedName(const std::wstring& design, const std::wstring& sourceOwner)
{
    constexpr size_t prefix = 6;
    const bool keep = design.size() < prefix || sourceOwner.size() < prefix
                          ? design == sourceOwner
                          : design.compare(0, prefix, sourceOwner, 0, prefix) == 0;
    return keep ? design : sourceOwner + L" " + design;
}

} // namespace

hull_list* hull_list::copyForEmpire(empire* newOwner, const hull_list& source)
{
    auto* copy = new hull_list(newOwner, source.linearSize);
    copy->tags = source.tags;
    copy->orders = source.orders;
    copy->settings = source.settings;
    copy->effectorSubsystems = source.effectorSubsystems;
    copy->mass = source.mass;
    copy->roleCode = source.roleCode;
    copy->metaData = source.metaData;
    copy->updateThreshold = source.updateThreshold;
    copy->slots.reserve(source.slots.size());
    for (const slot& s : source.slots)
        copy->slots.push_back({std::make_unique<subSystem>(*s.instance), s.position, s.link});
    copy->damageLists = source.damageLists; // indices, so they name the copy's own slots
    copy->name = copiedName(source.name, source.owner ? source.owner->name : std::wstring());
    copy->fillRecord();
    return copy;
}

hull_list* hull_list::makeRevision(empire* forEmpire) const
{
    hullDraft draft;
    draft.scale = linearSize * linearSize;
    draft.metaData = metaData;
    draft.settings = settings;
    {
        RWLockGuard hold(forEmpire->memberLock(lockFormulaVars), false);
        for (const slot& s : slots) {
            draft.entries.push_back({s.instance->type, s.instance->scale, s.position, s.link});
            if (calculateFormula(s.instance->type->availability.get(), forEmpire->formulaSpaces) <= 0)
                return nullptr;
        }
    } // the build takes the lock for writing
    auto* revised = new hull_list(draft, forEmpire, true);
    revised->orders = orders;
    revised->revision = revision + 1;
    revised->updateThreshold = updateThreshold;
    revised->name = name;
    if (owner == forEmpire)
        revised->defaultFighter = defaultFighter;
    return revised;
}

// Each level-dependent value is evaluated as a revision would evaluate it, with the subsystem's own scale.
float hull_list::getUpgradeGain(empire* forEmpire) const
{
    RWLockGuard hold(forEmpire->memberLock(lockFormulaVars), true);
    BuildVariables variables(forEmpire->formulaSpaces, scale());
    float gain = 0;
    for (const slot& s : slots) {
        const subSystem& instance = *s.instance;
        variables.setScale(instance.scale * scale());
        for (uint32_t index : instance.type->levelValues) {
            if (index >= instance.values.size() || index >= instance.type->values.size())
                continue;
            const float now = calculateFormula(&instance.type->values[index]->formula, forEmpire->formulaSpaces);
            gain += std::max(0.f, now - instance.values[index]) * instance.scale;
        }
    }
    return gain;
}

const hull_list* hull_list::getLatestRevision() const
{
    const hull_list* at = this;
    while (at->obsolete && at->supercededBy && at->supercededBy->owner == owner)
        at = at->supercededBy;
    return at;
}

hull_list* hull_list::getLatestRevision()
{
    return const_cast<hull_list*>(static_cast<const hull_list*>(this)->getLatestRevision());
}
