// The object tree: moving an object between parents with its statistics, parent effects and neighbour links.
#include <optional>

#include "app/app_state.h"
#include "app/session_state.h"
#include "universe/deep_space.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/internal/ship_strength.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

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
void generic_object::moveStatsBetween(StatsTable* table, ObjectOwner* who, int sign) const
{
    if (!table || !who)
        return;
    empire* key = who->asEmpire();
    addPresence(*table, key, sign);
    if (!who->isValid())
        return;
    const int kind = getKind();
    ShipStrength ship;
    if (kind == kindPlanet)
        addPlanet(*table, key, sign);
    else if (kind == kindHulled && shipStrengthOf(*this, ship))
        addStrength(*table, key, ship.strength * float(sign), ship.military);
}

void generic_object::joinParentStats()
{
    if (countedInParent || !owner || !parent || !parent->stats)
        return;
    moveStatsBetween(parent->stats.get(), owner, +1);
    countedInParent = true;
    parent->stats->get(owner->asEmpire()).value(L"visited") = float(currentGameTime());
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

// The arrival's part that needs the new parent's lock: its effects, its place among the children, its links and
// statistics. While this thread waited for that lock its holder may have moved the object on, or destroyed it and
// moved it out, or moved it away and back in (that move then did all this): only an object that is still the
// parent's and not yet among its children arrives.
void generic_object::joinNewParent(generic_object* newParent, bool client, bool moved)
{
    SystemLockable* const lock = systemLockOf(newParent);
    const SystemLockGuard hold(lock);
    if (std::atomic_ref<generic_object*>(parent).load(std::memory_order_acquire) != newParent)
        return;
    const std::vector<generic_object*>& siblings = newParent->children;
    if (childIndex < siblings.size() && siblings[childIndex] == this)
        return;
    if (lock)
        enterSystem(*this, *static_cast<solarSystem*>(newParent));
    // Counted before the galaxy adds it: in deep space the object then waits among its cell's arrivals, and the
    // cell's own thread may already have made it a member, after which only the cell's lock guards it.
    if (!countedInParent && owner && appState.galaxyLive.load(std::memory_order_acquire) && newParent->stats) {
        moveStatsBetween(newParent->stats.get(), owner, +1);
        countedInParent = true;
        newParent->stats->get(owner->asEmpire()).value(L"visited") = float(currentGameTime());
    }
    // A new object, or a system, renews its links at once. An object moved from another parent renews them at its
    // next tick, before that tick looks for collisions: among many siblings a renewal is a chain of cache misses,
    // which the move need not wait for. Set before the galaxy adds it, as above.
    const bool later = moved && getKind() != kindSystem;
    if (later)
        linkRenewalCountdown = 0;
    newParent->addChild(this);
    if (!later && !client && (newParent->getKind() != kindGalaxy || getKind() == kindSystem))
        renewNeighbourLinks();
}

// Leaving deep space, under the cell's lock (the object's lock until now): the object leaves the cell's members or
// arrivals, gives its links back to its cell mates and stops naming the cell. From then on its lock is the galaxy's
// own, which the move takes next; a cell's thread gives the cell's lock up while it waits for that one, and nobody
// who takes the cell meanwhile finds the object there.
void generic_object::leaveDeepSpaceCell(bool handBack)
{
    for (;;) {
        DeepSpaceCell* cell = getDeepSpaceCell();
        if (!cell)
            return;
        lockSystem(cell, false);
        if (getDeepSpaceCell() == cell) {
            cell->remove(this);
            if (handBack)
                handBackNeighbourLinks();
            cellMembership.cell.store(nullptr, std::memory_order_release);
            unlockSystem(cell);
            return;
        }
        unlockSystem(cell);
    }
}

void generic_object::setParent(generic_object* newParent)
{
    generic_object* old = parent;
    if (newParent == old || newParent == this)
        return;
    addRef(); // the object may lose its last other holder while it moves
    const bool tearingDown = isGalaxyTearingDown();
    const bool client = networkLink->isClient();

    // Out of deep space the move holds the galaxy's lock, the object's own once it has left its cell, until the
    // parent is stored. Whoever had that lock first may have moved the object on (or destroyed it): that stands.
    const bool fromDeepSpace = old && old->getKind() == kindGalaxy && getKind() != kindSystem;
    std::optional<SystemLockGuard> galaxyHold;
    if (fromDeepSpace) {
        leaveDeepSpaceCell(!tearingDown && !client);
        galaxyHold.emplace(systemLockOf(old));
        if (getParent() != old || getDeepSpaceCell()) {
            galaxyHold.reset();
            releaseObject(this);
            return;
        }
    }

    if (old && newParent && getKind() == kindPlanet)
        empireLink->onPlanetReparented(this);
    if (old) {
        // Among many siblings each of these is a cache miss: asked for together, they arrive together.
        if (old->getKind() != kindGalaxy && childIndex < old->children.size())
            __builtin_prefetch(&old->children[childIndex], 1);
        if (!fromDeepSpace)
            prefetchHandBack();
    }
    setFlag(objGlobalVisibility, radius >= 60.f);
    const irr::core::vector3df absolute = getPosition();
    const bool countedBefore = countedInParent;

    if (old) {
        leaveParent(*this, old);
        endParentEffects();
        if (!tearingDown && !client && !fromDeepSpace)
            handBackNeighbourLinks();
        if (countedBefore) {
            countedInParent = false;
            if (getKind() == kindPlanet && old->getKind() == kindGalaxy)
                setFlag(objGlobalVisibility, true);
            // Deep space is ticked cell by cell, not under the galaxy's lock: its statistics need that lock here.
            const SystemLockGuard statsGuard(old->getKind() == kindGalaxy ? systemLockOf(old) : nullptr);
            moveStatsBetween(old->stats.get(), owner, -1);
        }
    }

    // Everything of the object's own is written here, under the lock that guards it now (its old system's, the
    // galaxy's out of deep space): the new parent's lock may be held elsewhere, and a processing thread that waits
    // for it gives its home lock up meanwhile. Storing the parent hands the object over: from then on whoever locks
    // it takes the new parent's lock, and finds it whole (position in the new frame), only not yet among the children.
    if (newParent) {
        newParent->addRef();
        position = absolute - newParent->getPosition();
        publishMotion(); // the drawing's copy, in the new frame before the graphics follow the move
    }
    storeParent(newParent);
    if (old)
        releaseObject(old);
    galaxyHold.reset();
    if (newParent) {
        // The move's own reference: once the parent is stored, whoever holds the new lock may move the object on
        // and let the parent go before the join has given its lock back.
        newParent->addRef();
        joinNewParent(newParent, client, old != nullptr);
        releaseObject(newParent);
    }
    releaseObject(this);
}
