// Evaluating planet build rules: when each kind queues, replaces or removes a structure.
#include "orders/construction/internal/build_rules.h"

#include <angelscript.h>

#include <algorithm>

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/formula.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "orders/construction/internal/structure_constructible.h"
#include "orders/kinds/internal/remove_struct_order.h"
#include "orders/object_ai.h"
#include "script/script_contexts.h"
#include "universe/habitation.h"

namespace {
bool full(const objHabitation& planet) { return planet.getStructureTotal() >= planet.getMaxStructureCount(); }

// The resource's value (as a share of its maximum when asked), 0 without such a state.
float resourceValue(objHabitation& planet, const std::wstring* resource, bool percent)
{
    const State* state = resource ? planet.findState(*resource) : nullptr;
    if (!state)
        return 0;
    return percent ? (state->max != 0 ? state->val / state->max : 0) : state->val;
}

// The first structure of the definition in slot order, or -1.
int firstOf(const objHabitation& planet, const SubSystemDef* definition)
{
    for (size_t i = 0; i < planet.getStructureTotal(); ++i)
        if (planet.getStructure(i).instance && planet.getStructure(i).instance->type == definition)
            return int(i);
    return -1;
}

// tryBuildStructure unless the planet already has `enough` of the definition (at least one when `enough` is 1).
bool buildUpTo(const SubSystemDef* definition, objHabitation* planet, uint32_t enough)
{
    if (uint32_t(std::max(planet->getStructureCount(definition), 0)) >= std::max<uint32_t>(enough, 1))
        return false;
    return tryBuildStructure(definition, planet);
}
} // namespace

bool unlockedLevel(const empire& owner, const SubSystemDef& definition, float& level)
{
    // Until the empire keeps a table of unlocked subsystems, the unlock rule is applied here as that table applies
    // it: the availability formula above 0 unlocks, the "L" value is the level.
    RWLockGuard hold(owner.memberLock(lockFormulaVars), false);
    NameSpaces& spaces = const_cast<NameSpaces&>(owner.formulaSpaces);
    if (calculateFormula(definition.availability.get(), spaces) <= 0)
        return false;
    const int at = definition.valueIndex(L"L");
    level = at >= 0 ? calculateFormula(&definition.values[size_t(at)]->formula, spaces) : 0.f;
    return true;
}

namespace {
// Queues the structure when the owner can build it. `replacing`: a structure is about to make room, so the item
// goes in even while the planet is full (it is built once the room is there).
bool queueStructure(const SubSystemDef* definition, objHabitation* planet, bool replacing)
{
    empire* owner = planet->getOwner();
    float level = 0;
    if (!definition || !owner)
        return false;
    RWLockGuard hold(owner->memberLock(lockSubSysLevels), false);
    if (!unlockedLevel(*owner, *definition, level))
        return false;
    auto* item = new StructureConstructible(definition, planet);
    if (replacing && full(*planet))
        planet->queueDisplayItem(item); // past the capacity check that a full planet would fail
    else
        planet->addToQueue(item);
    return true;
}
} // namespace

bool tryBuildStructure(const SubSystemDef* definition, objHabitation* planet)
{
    return queueStructure(definition, planet, false);
}

bool bp_wait_for_empty_queue::evaluate(objHabitation* planet) { return !planet->getBuildQueue().empty(); }

bool bp_build_n::evaluate(objHabitation* planet)
{
    return !full(*planet) && buildUpTo(definition, planet, n);
}

bool bp_build_per_n::evaluate(objHabitation* planet)
{
    if (full(*planet) || per == 0)
        return false;
    const uint32_t k = uint32_t(planet->getStructureTotal()) / per;
    return k != 0 && buildUpTo(definition, planet, k);
}

bool bp_build_when_needed::evaluate(objHabitation* planet)
{
    if (full(*planet))
        return false;
    if (const State* state = resource ? planet->findState(*resource) : nullptr) {
        const float v = percent ? (state->max != 0 ? state->val / state->max : 0) : state->max - state->required;
        if (v >= threshold)
            return false;
    }
    return tryBuildStructure(definition, planet);
}

bool bp_replace_when_useless::evaluate(objHabitation* planet)
{
    const float v = resourceValue(*planet, resource, percent);
    if (low ? !(v < level) : !(v > level))
        return false;
    const int slot = firstOf(*planet, replace);
    if (slot < 0 || !with)
        return false;
    // The old structure goes only once the new one is queued: a replacement the owner cannot build removes nothing.
    if (!queueStructure(with, planet, true))
        return false;
    if (ObjectAI* ai = planet->getAI())
        ai->setOrder(std::make_unique<remove_struct_order>(planet->getStructure(size_t(slot)).instance), false);
    return true;
}

void bp_build_rand::add(const SubSystemDef* definition, uint32_t weight)
{
    weight = std::max<uint32_t>(weight, 1);
    items.push_back({definition, weight});
    totalWeight += weight;
}

bool bp_build_rand::evaluate(objHabitation* planet)
{
    if (full(*planet) || items.empty() || totalWeight == 0)
        return false;
    const uint32_t b = uint32_t(rand15() >> 2) % totalWeight;
    uint32_t sum = 0;
    for (const buildWithWeight& item : items) {
        sum += item.weight;
        if (sum > b)
            return item.definition && tryBuildStructure(item.definition, planet);
    }
    return false;
}

bool bp_rebuild_rand::evaluate(objHabitation* planet)
{
    const size_t count = planet->getStructureTotal();
    empire* owner = planet->getOwner();
    if (count == 0 || !owner)
        return false;
    subSystem* old = planet->getStructure(size_t(rand15()) % count).instance;
    if (!old)
        return false;
    {
        RWLockGuard hold(owner->memberLock(lockSubSysLevels), false);
        float level = 0;
        const int first = old->type->levelValues.empty() ? -1 : int(old->type->levelValues.front());
        const float built = first >= 0 && size_t(first) < old->values.size() ? old->values[size_t(first)] : 0.f;
        if (!unlockedLevel(*owner, *old->type, level) || level - built < levelThreshold)
            return false;
    }
    try {
        planet->addToQueue(new RebuildStructureConstructible(old, planet));
    } catch (const InvalidConstruct&) {
        logError("Unexpected rebuild error in build priorities\n");
    }
    return true;
}

bool bp_build_special::evaluate(objHabitation* planet)
{
    if (full(*planet) || (tag && planet->hasStructureWithTag(*tag)))
        return false;
    return tryBuildStructure(definition, planet);
}

void bp_remove_rand::add(const SubSystemDef* definition)
{
    auto at = std::lower_bound(definitions.begin(), definitions.end(), definition);
    if (at == definitions.end() || *at != definition)
        definitions.insert(at, definition);
}

bool bp_remove_rand::evaluate(objHabitation* planet)
{
    const size_t count = planet->getStructureTotal();
    if (count == 0)
        return false;
    const size_t slot = size_t(rand15() >> 2) % count;
    const subSystem* chosen = planet->getStructure(slot).instance;
    if (!chosen || !std::binary_search(definitions.begin(), definitions.end(), chosen->type))
        return false;
    planet->removeStructure(unsigned(slot));
    return true;
}

bool bp_scripted::evaluate(objHabitation* planet)
{
    if (!function)
        return false;
    HookCall call(function);
    if (!call)
        return false;
    passBorrowedObject(call.get(), 0, planet);
    return call.execute() && call->GetReturnByte() != 0;
}

bool build_list::evaluate(objHabitation* planet)
{
    for (const auto& rule : rules)
        if (rule->evaluate(planet))
            return true;
    return false;
}
