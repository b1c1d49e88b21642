// The script subsystem factory: preview builds in the active empire's name spaces, and their comparison.
#include "design/internal/script_subsys_fact.h"

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "design/internal/subsystem_factory.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/named_values.h"
#include "foundation/rwlock.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"

namespace {

// Builds one or two subsystem instances for the active empire as a preview and reduces them to a
// map of named differences. A build gathers the alter hooks first, then takes the empire's
// formula-variables lock and lends the empire's name spaces two temporary variable lists. The
// linked subsystem is built before the active one, because its own alter hooks join those the
// active one is built with. The comparison reads only the stored instances, so it shows the scales
// and planet of the last build, not later changes to them.
const std::wstring ownSpace(1, wchar_t(1));

// The two variable lists of a build, in the empire's spaces for as long as the build runs.
class BuildSpaces {
public:
    BuildSpaces(NameSpaces& empireSpaces, float objectScale, float sizeFactor) : spaces(empireSpaces)
    {
        object.set(L"Scale", objectScale);
        // Size is the factor times the scale: a factor of 2 at scale 3 gives Object.Scale 3 and
        // Object.Size 6.
        object.set(L"Size", sizeFactor * objectScale);
        spaces.setSpace(&object, L"Object");
        spaces.setSpace(&own, ownSpace);
    }
    ~BuildSpaces()
    {
        spaces.setSpace(nullptr, L"Object");
        spaces.setSpace(nullptr, ownSpace);
    }
    // The name spaces hold pointers to this object's own lists, so a copy would leave them
    // pointing at the wrong one.
    BuildSpaces(const BuildSpaces&) = delete;
    BuildSpaces& operator=(const BuildSpaces&) = delete;
    void setScale(float scale) { own.set(L"Scale", scale); }
    NameSpaces& spaces;

private:
    NamedValues object, own;
};

std::unique_ptr<subSystem> build(const SubSystemDef& definition, BuildSpaces& variables,
                                 const std::vector<EvaluatedAlterHook>& hooks)
{
    return std::make_unique<subSystem>(definition, variables.spaces, hooks.empty() ? nullptr : &hooks);
}

// Adds (sign 1) or takes away (-1) what one build offers: hints, less consumption and requirements, HP and mass.
void addOffer(std::map<std::wstring, float>& deltas, const subSystem* instance, float sign)
{
    if (!instance)
        return;
    const SubSystemDef& d = *instance->type;
    const auto addList = [&](const auto& names, size_t from, float listSign) {
        // The second test keeps the read inside the instance's values should they be fewer than
        // the definition's names.
        for (size_t k = 0; k < names.size() && from + k < instance->values.size(); ++k)
            deltas[names[k].name] += sign * listSign * instance->values[from + k];
    };
    addList(d.hints, instance->hintsAt, 1);
    addList(d.consumption, instance->consumptionAt, -1);
    addList(d.requirements, instance->requirementsAt, -1);
    deltas[L"HP"] += sign * instance->value(L"{D}");
    deltas[L"Mass"] += sign * instance->value(L"{M}");
}

} // namespace

ScriptSubSysFact::~ScriptSubSysFact()
{
    if (planet)
        releaseObject(planet);
}

void ScriptSubSysFact::release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void ScriptSubSysFact::prepare(generic_object* newPlanet)
{
    // The new reference is taken before the old one is dropped, so preparing the same planet again
    // cannot destroy it in between.
    if (newPlanet)
        newPlanet->addRef();
    if (planet)
        releaseObject(planet);
    planet = newPlanet;
}

void ScriptSubSysFact::clearSubSystems()
{
    active.reset();
    linked.reset();
}

bool ScriptSubSysFact::generateSubSystems(const SubSystemDef* activeDef, const SubSystemDef* linkedDef)
{
    clearSubSystems();
    empire* owner = getActiveEmpire();
    if (!owner || !activeDef)
        return false;
    // A planet that the active empire does not own is let go, and the build goes on without its
    // conditions.
    if (planet && planet->getOwner() != owner)
        prepare(nullptr);
    std::vector<EvaluatedAlterHook> hooks;
    if (planet) {
        ObjectLockGuard hold(*planet); // the hooks' evaluation allocates
        hooks = collectAlterHooks(*owner, planet);
    } else {
        hooks = collectAlterHooks(*owner, nullptr);
    }
    // Declared before the variable lists, so it is destroyed after them: they leave the name
    // spaces while the lock is still held.
    RWLockGuard hold(owner->memberLock(lockFormulaVars), true);
    BuildSpaces variables(owner->formulaSpaces, objectScale, objectSizeFactor);
    bool allValid = true;
    if (linkedDef) {
        // The scale is relative to the object: a linkedScale of 0.5 on an objectScale of 4 builds
        // at 2.
        variables.setScale(linkedScale * objectScale);
        linked = build(*linkedDef, variables, hooks);
        allValid = linked->valid;
        // Done even when the linked build is not valid, so its hooks still alter the active one.
        hooks.insert(hooks.end(), linked->alterHooks.begin(), linked->alterHooks.end());
    }
    variables.setScale(activeScale * objectScale);
    active = build(*activeDef, variables, hooks);
    return allValid && active->valid;
}

void ScriptSubSysFact::compare(const ScriptSubSysFact& other, bool withLinked)
{
    hintDeltas.clear();
    // Without an active build on either side the map stays empty, even if linked builds exist.
    // With one on one side only, the missing side counts as zero.
    if (!active && !other.active)
        return;
    addOffer(hintDeltas, active.get(), 1);
    if (withLinked)
        addOffer(hintDeltas, linked.get(), 1);
    addOffer(hintDeltas, other.active.get(), -1);
    if (withLinked)
        addOffer(hintDeltas, other.linked.get(), -1);
}
