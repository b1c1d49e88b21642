// Joining the nearest fleet of the unit's empire, or founding one.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"

// Always ends at its first step. `range` above 0.5 limits the search to that distance; below -0.5 only fleets
// whose commander is in the unit's own system count, at any distance.
class join_fleet_order : public Order {
public:
    join_fleet_order(float reach, bool found) : range(reach), createFleet(found) {}

    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_JoinFleet; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<join_fleet_order>(range, createFleet); }
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    static const OrderKindRecords records;

private:
    float range;
    bool createFleet;
};
