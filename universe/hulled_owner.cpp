// Ship owner change with derelicts and default orders, reparenting with its hook, and destruction.

#include "app/app_state.h"
#include "app/session_state.h"
#include "universe/design_link.h"
#include "universe/effect_link.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/hulled.h"
#include "universe/object_hooks.h"
#include "universe/object_registry.h"

namespace {
bool gameRuns() { return appState.gameStarted.load(std::memory_order_acquire); }

constexpr float forever = 1e35f;
// A derelict's hull decays: a bigger ship by a smaller fraction per second.
constexpr float decayBase = 0.004166666666666667f, decayRadius = 25.f;
} // namespace

// The never-ending "SpaceDamage" effect of a ship that lost its crew.
void objHulled::becomeDerelict()
{
    EffectLink& effects = *effectLink;
    EffectValue value;
    value.effect = effects.findEffectByName(L"SpaceDamage");
    if (!value.effect)
        return;
    value.values[0] = (1.f - radius / (radius + decayRadius)) * decayBase;
    addTimedEffect(value, forever, 0, this, nullptr, nullptr, TEF_None);
}

void objHulled::setOwner(empire* newEmpire)
{
    ObjectOwner* previous = owner;
    ObjectOwner* newOwner = empireLink->ownerOf(newEmpire);
    if (newOwner == previous)
        return;
    // A dying ship cannot refuse to lose its owner: a refusal would leave it registered after its death.
    if (gameRuns() && isValid() && shipOwnerChangeVetoed(this, empireOf(previous), newEmpire))
        return;
    DesignLink& design = *designLink;
    if (previous && newOwner) {
        for (unsigned i = 0; i < systems.count(); ++i)
            design.onOwnerChange(systems[i].system, this, systems[i], previous->asEmpire(), newEmpire);
    }
    const bool derelict = isValidOwner(previous) && newOwner && !newOwner->isValid();
    ceaseFire();
    generic_object::setOwner(newEmpire);
    if (derelict)
        becomeDerelict();
    else if (getHull() && ai)
        design.applyDefaultOrders(getHull(), ai);
}

void objHulled::setParent(generic_object* newParent)
{
    generic_object* old = parent;
    if (old)
        old->addRef(); // the hook hands it to the script after the base has let it go
    generic_object::setParent(newParent);
    if (!isGalaxyTearingDown())
        runShipReparentHook(this, old, newParent);
    if (old)
        releaseObject(old);
}

void objHulled::kill(bool silent)
{
    if (!isValid())
        return;
    if (gameRuns() && shipDestroyVetoed(this, silent))
        return;
    // The subsystems stop while the ship reads as dead, so that their effects do not act on it again.
    setFlag(objValid, false);
    DesignLink& design = *designLink;
    for (unsigned i = 0; i < systems.count(); ++i)
        if (systems[i].isActive())
            design.onDeactivate(systems[i].system, this, systems[i]);
    setFlag(objValid, true);
    ceaseFire();
    weapons.clear();
    generic_object::kill(silent);
}
