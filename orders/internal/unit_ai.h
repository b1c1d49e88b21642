// The unit AI: the order queue of one ship, station or planet on the side that executes orders.
#pragma once
#include <list>
#include <memory>

#include "foundation/class_pools.h"
#include "orders/object_ai.h"

class hull_list;
class SaveFileReader;

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass unitAIPool{"UnitAI", 12500, true};

// The authoritative handler of one object (a single-player game or the hosting server). From the handlers' pool.
class UnitAI : public ObjectAI, public PoolAllocated<UnitAI, unitAIPool> {
public:
    // Takes the object's current design; no reference on the object (it holds the handler).
    explicit UnitAI(generic_object* unit);
    ~UnitAI() override;

    void setOrder(std::unique_ptr<Order> order, bool clear) override;
    void insertBeforeAutomation(std::unique_ptr<Order> order) override;
    void appendOrder(std::unique_ptr<Order> order) override;
    void insertOrderBefore(std::unique_ptr<Order> order, const Order* before) override;
    void removeOrdersOfType(unsigned type, bool includeAutomation) override;
    void clearOrders(bool all) override;
    bool hasOrderAfter(const Order* order, bool includeAutomation) const override;
    irr::core::vector3df getFinalDestination() const override;
    irr::core::vector3df getWaypoint(unsigned n) const override;
    bool hasOrderOfType(unsigned type) const override;
    bool hasOrder(const Order* order) const override;
    void removeOrderAt(unsigned index) override;
    void removeOrder(const Order* order) override;
    unsigned getOrderCount() const override { return unsigned(orders.size()); }
    Order* getOrder(unsigned index) const override;
    void tick(float dt) override;
    float rateTarget(const generic_object* target) const override;
    bool orbits() const override;
    void onDesignChanged(generic_object* changed) override;
    void designChanged() override { onDesignChanged(object); }
    void save(SaveFileWriter& out) const override;
    void giveOrder(unsigned type, bool clear) override { giveOrderOfType(*this, type, clear); }
    void giveFuelTransfer(generic_object* target, unsigned char mode) override
    {
        appendFuelTransfer(*this, target, mode);
    }
    // A member's questions go to its fleet.
    bool followsFleet(const generic_object* unit) const override;
    void leaveFleet(generic_object* unit) override;

    // Reads the rest of a handler record (after its kind byte): stance, defend range and orders, by the file's
    // version. Throws SaveFileError 4 on a short file.
    void load(SaveFileReader& in);

    generic_object* const object; // not counted: the object holds the handler
    const hull_list* design;      // the ship's design while it is a ship; the ship keeps it alive
    unsigned nextFleetCheck = 0;  // real time in ms of a fleet member's next place check

protected:
    // The local queue alone, whatever a subclass forwards (a client's mirror is filled with these).
    void setLocalOrder(std::unique_ptr<Order> order, bool clear);
    void clearLocalOrders(bool all);
    void appendLocalOrder(std::unique_ptr<Order> order) { orders.push_back(std::move(order)); }
    void insertLocalBeforeAutomation(std::unique_ptr<Order> order);
    // The order's place in the queue, or the count when it is not queued.
    unsigned indexOf(const Order* order) const;

private:
    using Queue = std::list<std::unique_ptr<Order>>;

    Queue::const_iterator find(const Order* order) const;
    // Unlinks and deletes the order; the order whose step is running is only unlinked, and the tick deletes it
    // once its step has returned.
    Queue::iterator erase(Queue::const_iterator at);
    void placeInFleet();

    Queue orders;
    Order* running = nullptr;                // the order whose step runs now
    std::unique_ptr<Order> removedWhileRunning; // it, once removed during its own step
};
