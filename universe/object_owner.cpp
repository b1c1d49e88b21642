// Changing an object's owner: effects, statistics of the parent and of both empires, fleets and orders.
#include "app/app_state.h"
#include "app/session_state.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/internal/ship_strength.h"
#include "universe/network_link.h"
#include "universe/object_ai.h"

namespace {
// A fleet's leader disbands it on leaving its owner; any other member just leaves.
void leaveFleet(generic_object& object)
{
    if (ObjectAI* ai = object.getAI())
        ai->leaveFleet(&object);
}

void moveRegistration(generic_object& object, ObjectOwner* from, ObjectOwner* to)
{
    if (to)
        to->registerObject(&object);
    if (from)
        from->unregisterObject(&object);
}

// The empires' own statistics of planets and ships follow the owner.
void moveEmpireStats(const generic_object& object, ObjectOwner* from, ObjectOwner* to)
{
    const int kind = object.getKind();
    ShipStrength ship;
    const bool isShip = kind == kindHulled && shipStrengthOf(object, ship);
    const char* stat = kind == kindPlanet ? "Planet" : (isShip ? "Ship" : nullptr);
    if (!stat)
        return;
    if (to)
        to->addToStat(stat, 1, 1.0);
    if (from)
        from->addToStat(stat, 2, 1.0);
    if (isShip && ship.military) {
        if (to)
            to->addToStat("str", 1, ship.strength);
        if (from)
            from->addToStat("str", 2, ship.strength);
    }
}
} // namespace

void generic_object::setOwner(empire* newEmpire)
{
    ObjectOwner* old = owner;
    ObjectOwner* newOwner = empireLink->ownerOf(newEmpire);
    if (newOwner == old)
        return;
    if (old && newOwner) {
        for (size_t i = timedEffects.size(); i-- > 0;)
            effectLink->ownerChanged(timedEffects[i], old->asEmpire(), newEmpire);
    }
    if (isGalaxyTearingDown()) {
        moveRegistration(*this, old, newOwner);
        leaveFleet(*this);
        storeOwner(newOwner);
        return;
    }
    // Only an object its parent counts is taken from the old owner's entry: one placed while the galaxy was being
    // made was never counted, and taking it away would leave that owner's presence below zero. In the live game the
    // new owner always gains it, as an arrival would count it: a free planet settled there is its settlers'
    // presence in the system (while the galaxy is being made, owner changes count nothing, as arrivals do not).
    StatsTable* table = parent ? parent->getStats() : nullptr;
    if (table && (countedInParent || appState.galaxyLive.load(std::memory_order_acquire))) {
        if (countedInParent)
            moveStatsBetween(table, old, -1);
        moveStatsBetween(table, newOwner, +1);
        countedInParent = newOwner != nullptr;
    }
    moveEmpireStats(*this, old, newOwner);
    moveRegistration(*this, old, newOwner);
    if (!networkLink->isClient()) {
        leaveFleet(*this);
        if (ai)
            ai->clearOrders(true);
    }
    storeOwner(newOwner);
    if (networkLink->isServer())
        networkLink->sendOwnerChange(this, newEmpire);
}
