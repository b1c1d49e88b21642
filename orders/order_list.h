// A script's hold on one object's order queue (script type `OrderList`): the object, its handler and the lock of
// the system that ticks it, kept from `prepare` until the list is prepared again, unprepared or destroyed.
#pragma once
#include <memory>
#include <string>

class FleetAI;
class ObjectAI;
class Order;
class SystemLockable;
class generic_object;

class OrderList {
public:
    OrderList() = default;
    ~OrderList() { unprepare(); }
    OrderList(const OrderList&) = delete;
    OrderList& operator=(const OrderList&) = delete;

    // Takes over one reference to `object` (null allowed) and holds the lock of the system around it (its
    // carrier's system when docked; in deep space its cell's), waiting for it and following the object when it
    // moves meanwhile. The object already prepared keeps the lock as it is (true). False, and unprepared, for null,
    // an object without a handler, or a fleet that has lost its commander. The calling thread holds the lock until
    // `unprepare`, another `prepare` or the destructor, which must run on the same thread.
    bool prepare(generic_object* object);
    // Gives back the lock, the system, the handler and the object.
    void unprepare();

    // The prepared object (no reference added), or null.
    generic_object* object() const { return prepared; }
    // The lock this list holds, or null.
    SystemLockable* heldLock() const { return locked; }
    // The object's handler as it is now (a fleet can take it over or hand it back): null when unprepared or when
    // the object has none. Kept counted until the next refresh.
    ObjectAI* refreshHandler();

    // Queue operations on the refreshed handler (each needs one). The list takes ownership of the order. With
    // `append` the order goes behind everything queued, else it replaces the ordinary orders and runs next.
    void giveOrder(std::unique_ptr<Order> order, bool append);
    // The handler drops the orders (all of them, or the ordinary ones), and the object stops where it is.
    void clearOrders(bool all);
    // Removes the order at the index; removing the front one stops the object, except on a network client.
    void clearOrder(unsigned index);
    // A ship's queue goes back to its design's default orders.
    void refreshAutomation();

    // Fleets, under the owner's fleet-list lock; nothing without an owner. False from makeFleet when the object's
    // handler cannot lead a fleet.
    bool makeFleet();
    void forfeitFleetCommand();
    void disbandFleet();
    void leaveFleet();
    // The prepared object joins the fleet `commander` leads; false when it does not lead one or this object is
    // not a plain unit.
    bool joinFleet(generic_object* commander);
    // Members + 1 for a commander, else 0.
    unsigned fleetSize();
    // For a commander, the fleet's name (true); else false.
    bool fleetName(std::wstring& out);
    bool isInFleet();
    bool isFleetCommander();

private:
    // Takes the lock around `object` (giving back the one held before when it differs); none when the object lies
    // in no system.
    void lockAround(generic_object* object);
    void releaseLock();
    void setHandler(ObjectAI* ai);
    // Gives up command `times` times with the list unprepared meanwhile (a handover locks other systems).
    void giveUpCommand(unsigned times);

    generic_object* prepared = nullptr;     // counted
    ObjectAI* handler = nullptr;            // counted
    generic_object* lockOwner = nullptr;    // counted: the system or galaxy whose lock (or cell's) is held
    SystemLockable* locked = nullptr;
};
