// The object tree: moving an object between parents with its statistics, parent effects and neighbour links.
#include "app/session_state.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/internal/ship_strength.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

std::atomic<bool> galaxyTearingDown{false};

void generic_object::appendChild(generic_object* child)
{
    child->childIndex = unsigned(children.size());
    children.push_back(child);
}

// The last child takes the place of the one that goes: no search and no shifting, whatever the number of siblings.
void generic_object::detachChildAt(unsigned index)
{
    generic_object* last = children.back();
    children[index] = last;
    last->childIndex = index;
    children.pop_back();
}

void generic_object::addChild(generic_object* child)
{
    child->addRef();
    appendChild(child);
}

void generic_object::removeChild(generic_object* child)
{
    const unsigned at = child->childIndex;
    if (at >= children.size() || children[at] != child)
        return; // not a child of this object
    detachChildAt(at);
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
    else if (kind == kindHulled && shipStrengthOf(*this, ship))
        addStrength(*table, who, ship.strength * float(sign), ship.military);
}

void generic_object::joinParentStats()
{
    if (countedInParent || !owner || !parent || !parent->stats)
        return;
    moveStatsBetween(parent->stats.get(), owner, +1);
    countedInParent = true;
    parent->stats->get(owner).value(L"visited") = float(currentGameTime());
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
    if (old) {
        // Among many siblings each of these is a cache miss: asked for together, they arrive together. The
        // galaxy's children array changes under the galaxy's lock, which a deep-space object's caller does not
        // hold (its cell's lock guards the object): that array is not read here.
        if (old->getKind() != kindGalaxy && childIndex < old->children.size())
            __builtin_prefetch(&old->children[childIndex], 1);
        prefetchHandBack();
    }
    setFlag(objGlobalVisibility, radius >= 60.f);
    const irr::core::vector3df absolute = getPosition();
    const bool tearingDown = isGalaxyTearingDown();
    const bool client = networkLink->isClient();
    const bool countedBefore = countedInParent;
    const bool counted = owner && galaxyLive.load(std::memory_order_acquire);

    if (old) {
        leaveParent(*this, old);
        endParentEffects();
        if (!tearingDown && !client)
            handBackNeighbourLinks();
        if (countedBefore) {
            // Deep space is ticked cell by cell, not under the galaxy's lock: its statistics need that lock here.
            {
                SystemLockGuard statsGuard(old->getKind() == kindGalaxy ? systemLockOf(old) : nullptr);
                moveStatsBetween(old->stats.get(), owner, -1);
            }
            countedInParent = false;
            if (getKind() == kindPlanet && old->getKind() == kindGalaxy)
                setFlag(objGlobalVisibility, true);
        }
    }

    // From here the object is the new system's: another thread that finds it there (through its parent) and takes
    // that system's lock must not see its position half converted.
    {
        SystemLockable* system = newParent ? systemLockOf(newParent) : nullptr;
        SystemLockGuard hold(system);
        if (newParent)
            newParent->addRef();
        storeParent(newParent);
        if (old && old->getKind() == kindGalaxy)
            cellMembership.cell.store(nullptr, std::memory_order_release); // kept until now as the object's lock
        if (old)
            releaseObject(old);

        if (newParent) {
            position = absolute - newParent->getPosition();
            publishMotion(); // the drawing's copy, in the new frame before the graphics follow the move
            if (system)
                enterSystem(*this, *static_cast<solarSystem*>(newParent));
            newParent->addChild(this);
            // The lock held here guards the new siblings, except in deep space: there the object waits among its
            // cell's arrivals, and the cell's own thread may already have made it a member. Its links are renewed
            // by its first tick in the cell, under the cell's lock.
            if (!client && (newParent->getKind() != kindGalaxy || getKind() == kindSystem))
                renewNeighbourLinks();
            if (counted && newParent->stats) {
                moveStatsBetween(newParent->stats.get(), owner, +1);
                countedInParent = true;
                newParent->stats->get(owner).value(L"visited") = float(currentGameTime());
            }
        }
    }
    releaseObject(this);
}
