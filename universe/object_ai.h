// AI handlers as objects hold them: the counted handler every ship, station and planet carries, with its order
// queue and what the object asks of it. The orders library derives the handlers (`UnitAI`, `FleetAI`).
#pragma once
#include <irrlicht/vector3d.h>

#include <atomic>
#include <cstdint>
#include <memory>

class generic_object;
class FleetAI;
class Order;
class SaveFileWriter;

// What a unit does about enemies (script enum "AIStance").
enum AIStance : int { AIS_Engage = 0, AIS_HoldPosition = 1, AIS_HoldFire = 2, AIS_Defend = 3 };

// The kind byte that opens a handler record in a save file.
enum AIHandlerKind : uint8_t { noHandlerKind = 0, unitHandlerKind = 1, fleetHandlerKind = 2 };

// An object's AI handler. Counted with interlocked operations: it starts at 0, the object installing it takes the
// first reference (`generic_object::setObjectAI`) and `drop` deletes it at 0. It has no lock of its own: its queue is
// touched by the thread that ticks the object's system, holding that lock, and by other threads only while they
// hold the object's lock. Every operation that is given an order takes ownership of it: the order is queued or
// deleted, never left to the caller. The defaults of the object's questions below answer as an object without an
// orders library would: no fleet, nothing given.
class ObjectAI {
public:
    ObjectAI() = default;
    ObjectAI(const ObjectAI&) = delete;
    ObjectAI& operator=(const ObjectAI&) = delete;
    virtual ~ObjectAI() = default;

    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    void drop()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // With `clear`, the ordinary orders go first; the order then runs next, ahead of everything queued.
    virtual void setOrder(std::unique_ptr<Order> order, bool clear) = 0;
    // In front of the first automation order; at the back when there is none.
    virtual void insertBeforeAutomation(std::unique_ptr<Order> order) = 0;
    virtual void appendOrder(std::unique_ptr<Order> order) = 0;
    // In front of `before`; at the back when `before` is not queued.
    virtual void insertOrderBefore(std::unique_ptr<Order> order, const Order* before) = 0;
    // Every order of that kind; an automation order of it only with `includeAutomation`.
    virtual void removeOrdersOfType(unsigned type, bool includeAutomation) = 0;
    // Every order, or (all false) only the ordinary ones.
    virtual void clearOrders(bool all) = 0;
    // Whether an ordinary order (any order with `includeAutomation`) follows `order`; false when it is not queued.
    virtual bool hasOrderAfter(const Order* order, bool includeAutomation) const = 0;
    // The destination of the last order that leads somewhere; the object's own position when none does.
    virtual irr::core::vector3df getFinalDestination() const = 0;
    // The destination of the n-th order that leads somewhere (from 0); the object's own position past them.
    virtual irr::core::vector3df getWaypoint(unsigned n) const = 0;
    virtual bool hasOrderOfType(unsigned type) const = 0;
    virtual bool hasOrder(const Order* order) const = 0;
    // Nothing past the end.
    virtual void removeOrderAt(unsigned index) = 0;
    // Nothing when it is not queued.
    virtual void removeOrder(const Order* order) = 0;
    virtual unsigned getOrderCount() const = 0;
    // The order at the index from the front, or null past the end.
    virtual Order* getOrder(unsigned index) const = 0;
    // Runs the queue for one tick of the object: the ship tick calls it every tick, under the system's lock.
    virtual void tick(float dt) = 0;
    // How much the combat searches want the target (1 when the handler has no preference, 0 forbids it).
    virtual float rateTarget(const generic_object* target) const = 0;
    // Whether the unit parks in orbit when idle.
    virtual bool orbits() const = 0;
    // The object's design changed (a loaded or revised ship): the handler rereads it.
    virtual void onDesignChanged(generic_object* object) {}
    // The handler's own object changed its design (a loaded ship): as `onDesignChanged` for the object it serves.
    virtual void designChanged() {}
    // The object is being destroyed; its reference is dropped separately.
    virtual void release() {}
    // The handler record of a save file; a bare handler writes the kind byte 0.
    virtual void save(SaveFileWriter& out) const;

    // A new order of that kind with its defaults, appended (`clear` false) or replacing the ordinary orders.
    virtual void giveOrder(unsigned type, bool clear) {}
    // A transfer order for "Fuel" with the mode (0x82 take from the target, 2 give to it), appended to the queue.
    virtual void giveFuelTransfer(generic_object* target, unsigned char mode) {}

    // Whether this is a fleet's handler (its commander's).
    virtual bool isFleetHandler() const { return false; }
    // Whether `object`, whose handler this is, flies in a fleet it does not lead: the fleet steers it.
    virtual bool followsFleet(const generic_object* object) const { return false; }
    // `object`, whose handler this is, leaves its fleet (an owner change): a leader disbands it, a member leaves.
    virtual void leaveFleet(generic_object* object) {}

    AIStance stance = AIS_Engage;
    float defendRange = -1.0f;
    // A unit's fleet (null when none); a fleet handler's own fleet. Only identity is the universe's to compare.
    FleetAI* fleet = nullptr;
    // The unit's place among its fleet's members, rewritten by every fleet tick; picks its formation slot.
    unsigned memberIndex = 0;

private:
    std::atomic<int> references{0};
};
