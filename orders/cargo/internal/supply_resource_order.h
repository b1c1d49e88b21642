// Serving one object: bringing it a resource, or what the first item of its build queue still lacks.
#pragma once
#include <string>

#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

// Passive. Puts collect, transfer, trip-home and deposit orders in front of itself for the client; ends when the
// client is gone or no longer the unit's owner's, and (one-shot) when the unit has left its home system.
class supply_resource_order : public Order {
public:
    // An empty resource serves the client's build queue.
    supply_resource_order(generic_object* client, bool oneShot, const std::wstring& resource);

    bool isPassive() const override { return true; }
    unsigned getType() const override { return supplyResourceOrderType; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    static const OrderKindRecords records;

private:
    int serveResource(generic_object& unit);
    int serveQueue(generic_object& unit);
    // serveQueue for a client that another processing thread ticks.
    int serveQueueAcross(generic_object& unit, generic_object& target);
    // Collect and hand over one resource, in front of this order; false when the unit cannot carry it.
    bool fetchFor(generic_object& unit, const std::wstring& name, unsigned char handOver);
    int goHomeAndDeposit(generic_object& unit, const std::wstring& name);
    static void setClient(Order& order, generic_object* object);
    static void setHome(Order& order, generic_object* object);
    friend void loadSupplyResource(SaveFileReader& in, UnitAI& queue);

    heldPointer client;
    heldPointer home;
    std::wstring resource;
    bool oneShot;
};
