// The native subsystem factory and the collection of the alter hooks that reach an empire's subsystems.
#include "design/internal/CSubSysFact.h"

#include "design/subsystem.h"
#include "empire/empire.h"
#include "empire/traits.h"
#include "foundation/rwlock.h"
#include "universe/habitation.h"
#include "universe/object_flags.h"
#include "universe/planet_types.h"

namespace {
const std::wstring objectSpace = L"Object";
constexpr float planetScale = 10.f;
} // namespace

std::vector<EvaluatedAlterHook> ownerAlterHooks(const empire& owner)
{
    std::vector<EvaluatedAlterHook> hooks = owner.alterHooks;
    for (const auto& [id, trait] : owner.traits)
        if (trait)
            hooks.insert(hooks.end(), trait->alterHooks.begin(), trait->alterHooks.end());
    return hooks;
}

std::vector<EvaluatedAlterHook> collectAlterHooks(const empire& owner, const generic_object* object)
{
    std::vector<EvaluatedAlterHook> hooks;
    {
        RWLockGuard hold(owner.memberLock(lockTraits), false);
        hooks = ownerAlterHooks(owner);
    }
    if (!object || object->getKind() != kindPlanet)
        return hooks;
    for (const planetCondition* condition : static_cast<const objHabitation*>(object)->getConditions())
        if (condition)
            for (const planetCondition::Hook& hook : condition->hooks)
                hooks.push_back({hook.byMode, hook.byName, hook.arguments});
    return hooks;
}

std::unique_ptr<SubSystemFactory> createSubSystemFactory() { return std::make_unique<CSubSysFact>(); }

CSubSysFact::~CSubSysFact()
{
    if (heldLock)
        heldLock->unlock(true);
}

void CSubSysFact::prepare(generic_object* object)
{
    release();
    empire* owner = object ? object->getOwner() : nullptr;
    if (!owner)
        return;
    hooks = collectAlterHooks(*owner, object); // before lock 7: the traits lock comes first
    heldLock = &owner->memberLock(lockFormulaVars);
    heldLock->lock(true);
    spaces = &owner->formulaSpaces;
    objectValues = NamedValues();
    if (object->getKind() == kindPlanet)
        objectValues.set(L"Scale", planetScale);
    // Only the object's space: a plain "Scale" in a structure's formula finds the planet's 10 there, since no
    // space of the structure's own holds a scale (unlike a design's subsystems, which carry theirs).
    spaces->setSpace(&objectValues, objectSpace);
}

subSystem* CSubSysFact::makeSubSystem(const SubSystemDef* definition)
{
    if (!spaces || !definition)
        return nullptr;
    return new subSystem(*definition, *spaces, hooks.empty() ? nullptr : &hooks);
}

void CSubSysFact::release()
{
    if (!spaces)
        return;
    spaces->setSpace(nullptr, objectSpace);
    spaces = nullptr;
    heldLock->unlock(true);
    heldLock = nullptr;
    hooks.clear();
}
