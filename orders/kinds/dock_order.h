// Entering a carrier, station or planet.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

// Flies to the carrier and docks with it. While it knows its unit, the unit's radius squared is reserved in the
// carrier's bays, and given back when the order goes. Ends when docking failed or is impossible; a docked unit's
// queue keeps it until the unit's orders are cleared.
class dock_order : public Order {
public:
    // The unit is known from the first step on.
    explicit dock_order(generic_object* carrier);
    // Reserves the unit's space at once.
    dock_order(generic_object* carrier, generic_object* unit);
    ~dock_order() override;

    unsigned getType() const override { return OrdT_Dock; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    generic_object* getCarrier() const { return carrier.get(); }

    static const OrderKindRecords records;

private:
    void reserveFor(generic_object* unit);
    int dockNow(generic_object* unit);
    static void setCarrier(Order& order, generic_object* object);
    friend void loadDock(SaveFileReader& in, UnitAI& queue);

    heldPointer carrier;
    heldPointer dockingUnit;
    float reserved = 0; // the space given back when the order goes
};
