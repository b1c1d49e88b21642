// AI handlers of objects and fleets, and construction-queue items: the least that universe objects call.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/class_pools.h"
#include "universe/order_link.h"

class generic_object;
class FleetAI;

// What a unit does about enemies: fight, keep its place, hold its fire, or defend.
enum AIStance : int { AIS_Engage = 0, AIS_HoldPosition = 1, AIS_HoldFire = 2, AIS_Defend = 3 };

// One queued order. The order kinds come with the orders of the unit AI; the defaults a planet gives itself are
// made by type.
class Order {
public:
    explicit Order(int orderType) : type(orderType) {}
    virtual ~Order() = default;
    int type;
};

// An object's AI handler, counted with interlocked operations: `drop` deletes it at zero. Ticked by its object's
// tick under the object's system lock.
class ObjectAI {
public:
    virtual ~ObjectAI() = default;

    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    void drop()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual void tick(float dt) {}
    virtual void clearOrders(bool all) {}
    // Its object is being destroyed.
    virtual void release() {}
    // A transfer of "Fuel" with the target (0x82 take from it, 2 give to it).
    virtual void giveFuelTransfer(generic_object* target, unsigned char mode) {}
    // Whether an order of that type is queued, and a new order of that type with its defaults.
    virtual bool hasOrder(int orderType) const { return false; }
    virtual void giveOrder(int orderType, bool clear) {}
    // How much the handler wants to attack the target (1: no preference).
    virtual float rateTarget(const generic_object* target) const { return 1.f; }
    // Its object's design changed: the handler rereads the design's settings.
    virtual void designChanged() {}

    FleetAI* fleet = nullptr; // the fleet the handler's object belongs to
    int stance = AIS_Engage;
    float defendRange = -1.f;

private:
    std::atomic<int> references{0};
};

// A fleet: a leader and members. Disbanding releases every member from it.
class FleetAI : public ObjectAI {
public:
    generic_object* leader = nullptr;
    std::vector<generic_object*> members; // no references: members leave before they go

    void removeMember(generic_object* object);
    void disband();
};

// The handler of one ship or planet, with its order queue. From the AI handlers' pool.
class UnitAI : public ObjectAI, public PoolAllocated<UnitAI, PoolKind::UnitAI> {
public:
    explicit UnitAI(generic_object* unit) : object(unit) {}

    void clearOrders(bool all) override { orders.clear(); }
    bool hasOrder(int orderType) const override;
    // Appends (or, with `clear`, replaces the queue with) a new order of that type.
    void giveOrder(int orderType, bool clear) override;
    const std::vector<std::unique_ptr<Order>>& getOrders() const { return orders; }

    generic_object* object; // no reference: the object holds the handler

protected:
    std::vector<std::unique_ptr<Order>> orders;
};

// A replica's handler on a network client: the server runs the orders; this one only keeps what was given.
class UnitAI_Forwarder : public UnitAI {
public:
    using UnitAI::UnitAI;
};

// One item of a build queue.
class constructible {
public:
    virtual ~constructible() = default;
    virtual bool startCheck(generic_object* object) { return true; }
    // Advances with the object's states; true when finished.
    virtual bool advance(generic_object* object, float dt) = 0;
    virtual void complete(generic_object* object) {}
    virtual std::wstring displayName() const { return {}; }
    // 0 structures, 1 ships, above 1 other kinds.
    virtual int kind() const { return 0; }
    virtual constructible* copy() const = 0;

    std::vector<ItemCost> costs;
};

// Installs the universe's view of handlers and items (start-up). `exploreWeight` answers the best-system search.
using ExploreWeight = float (*)(solarSystem* system, ExploreContext* context);
void installUniverseOrderLink(ExploreWeight weight = nullptr);
