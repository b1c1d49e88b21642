// The object tree: moving an object between parents with its statistics, parent effects and neighbour links.
#include <algorithm>

#include "app/session_state.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/internal/ship_strength.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

ShipStrengthQuery shipStrengthOf = nullptr;

std::atomic<bool> galaxyTearingDown{false};

void generic_object::addChild(generic_object* child)
{
    child->addRef();
    children.push_back(child);
}

void generic_object::removeChild(generic_object* child)
{
    auto found = std::find(children.rbegin(), children.rend(), child);
    if (found == children.rend())
        return;
    children.erase(std::next(found).base());
    releaseObject(child);
}

bool generic_object::releaseChild(generic_object* child)
{
    if (!parent)
        return false;
    const float reach = child->radius + radius;
    if (child->position.getLengthSQ() <= reach * reach)
        return false;
    child->setParent(parent);
    return true;
}

// A presence for any owner; for a real empire also a planet or a ship's strength.
void generic_object::moveStatsBetween(StatsTable* table, empire* who, int sign) const
{
    if (!table || !who)
        return;
    addPresence(*table, who, sign);
    if (!empireLink->isValid(who))
        return;
    const int kind = getKind();
    ShipStrength ship;
    if (kind == kindPlanet)
        addPlanet(*table, who, sign);
    else if (kind == kindHulled && shipStrengthOf && shipStrengthOf(*this, ship))
        addStrength(*table, who, ship.strength * float(sign), ship.military);
}

// Effects a system gave end when the object leaves it: an effect with no time left runs its end action first;
// each is marked expired so that its next tick frees it.
void generic_object::endParentEffects()
{
    EffectLink& effects = *effectLink;
    for (size_t i = timedEffects.size(); i-- > 0;) {
        timed_effect* effect = timedEffects[i];
        if (!effects.hasFlag(effect, TEF_Parent))
            continue;
        if (effects.delayLeft(effect) <= 0)
            effects.runEndActions(effect, false);
        effects.expire(effect);
    }
}

namespace {
void leaveParent(generic_object& object, generic_object* old)
{
    old->removeChild(&object);
}

void enterSystem(generic_object& object, solarSystem& system)
{
    for (const EffectValue& effect : system.getSystemEffects())
        object.addTimedEffect(effect, 1.0e35f, 0.001f, &system, nullptr, nullptr, TEF_Parent);
}
} // namespace

void generic_object::setParent(generic_object* newParent)
{
    generic_object* old = parent;
    if (newParent == old || newParent == this)
        return;
    if (old && newParent && getKind() == kindPlanet)
        empireLink->onPlanetReparented(this);
    addRef(); // the object may lose its last other holder while it moves
    setFlag(objGlobalVisibility, radius >= 60.f);
    const irr::core::vector3df absolute = getPosition();
    const bool tearingDown = isGalaxyTearingDown();
    const bool client = networkLink->isClient();
    const bool counted = owner && galaxyLive.load(std::memory_order_acquire);

    if (old) {
        leaveParent(*this, old);
        endParentEffects();
        if (!tearingDown && !client)
            handBackNeighbourLinks();
        if (counted) {
            moveStatsBetween(old->stats.get(), owner, -1);
            if (getKind() == kindPlanet && old->getKind() == kindGalaxy)
                setFlag(objGlobalVisibility, true);
        }
    }

    if (newParent)
        newParent->addRef();
    storeParent(newParent);
    if (old)
        releaseObject(old);

    if (newParent) {
        position = absolute - newParent->getPosition();
        SystemLockable* system = systemLockOf(newParent);
        SystemLockGuard hold(system);
        if (system)
            enterSystem(*this, *static_cast<solarSystem*>(newParent));
        newParent->addChild(this);
        if (!client)
            renewNeighbourLinks();
        if (counted && newParent->stats) {
            moveStatsBetween(newParent->stats.get(), owner, +1);
            newParent->stats->get(owner).value(L"visited") = float(currentGameTime());
        }
    }
    releaseObject(this);
}
