// The order list's hold on its object: preparing, the system lock it keeps, and the queue operations.
#include "orders/order_list.h"

#include "design/hull_list.h"
#include "foundation/system_lock.h"
#include "orders/fleet_ai.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "orders/unit_ships.h"
#include "universe/design_link.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"

namespace {

// The system or galaxy around the object, past its carriers; null when it lies in none.
generic_object* systemAround(generic_object* object)
{
    generic_object* outer = object;
    while (generic_object* carrier = outer->getContainer())
        outer = carrier;
    for (generic_object* at = outer->getParent(); at; at = at->getParent())
        if (at->getKind() == kindSystem || at->getKind() == kindGalaxy)
            return at;
    return nullptr;
}

// A fleet handler whose commander is gone cannot take orders.
bool canTakeOrders(ObjectAI* ai)
{
    const FleetAI* fleet = asFleet(ai);
    return ai && (!fleet || (fleet->getCommanderAI() && fleet->getCommander()));
}

} // namespace

bool OrderList::prepare(generic_object* object)
{
    if (object && object == prepared) {
        releaseObject(object); // the list holds its own reference
        return true;
    }
    if (!object || !canTakeOrders(object->getAI())) {
        unprepare();
        if (object)
            releaseObject(object);
        return false;
    }
    lockAround(object);
    if (!object->getAI()) {
        unprepare();
        releaseObject(object);
        return false;
    }
    if (prepared)
        releaseObject(prepared);
    prepared = object;
    setHandler(object->getAI());
    return true;
}

void OrderList::lockAround(generic_object* object)
{
    for (;;) {
        SystemLockable* wanted = object->enclosingSystem();
        generic_object* owner = systemAround(object);
        if (wanted != locked || owner != lockOwner) {
            releaseLock();
            if (owner)
                owner->addRef();
            lockOwner = owner;
            lockSystem(wanted, false);
            locked = wanted;
        }
        // The object may have moved while this thread waited: then the lock of its new place is the one to hold.
        if (object->enclosingSystem() == locked && systemAround(object) == lockOwner)
            return;
    }
}

void OrderList::releaseLock()
{
    if (locked)
        unlockSystem(locked);
    locked = nullptr;
    if (lockOwner)
        releaseObject(lockOwner);
    lockOwner = nullptr;
}

void OrderList::unprepare()
{
    releaseLock();
    setHandler(nullptr);
    if (prepared)
        releaseObject(prepared);
    prepared = nullptr;
}

void OrderList::setHandler(ObjectAI* ai)
{
    if (ai)
        ai->grab();
    if (handler)
        handler->drop();
    handler = ai;
}

ObjectAI* OrderList::refreshHandler()
{
    setHandler(prepared ? prepared->getAI() : nullptr);
    return handler;
}

void OrderList::giveOrder(std::unique_ptr<Order> order, bool append)
{
    if (!order || !refreshHandler())
        return;
    if (append)
        handler->appendOrder(std::move(order));
    else
        handler->setOrder(std::move(order), true);
}

namespace {
// The object stays where it is now and its weapons let go of their targets.
void stopObject(generic_object* object)
{
    stopUnit(object);
    ceaseFire(object);
}
} // namespace

void OrderList::clearOrders(bool all)
{
    if (!refreshHandler())
        return;
    handler->clearOrders(all);
    stopObject(prepared);
}

void OrderList::clearOrder(unsigned index)
{
    if (!refreshHandler())
        return;
    if (index == 0 && !networkLink->isClient())
        stopObject(prepared);
    handler->removeOrderAt(index);
}

void OrderList::refreshAutomation()
{
    if (!refreshHandler() || prepared->getKind() != kindHulled)
        return;
    if (const hull_list* design = unitDesign(prepared))
        designLink->applyDefaultOrders(design, handler);
}
