// The standing order of colony ships: pick a free planet nearby and go to settle it.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"

// Once a second, chooses the free planet of the unit's system with room for the most structures that no other ship
// of its empire has claimed and that its colony pods can settle, and queues the tool use on it in front of itself.
// When its system has none, it takes the nearest of the planets its empire marked for colonisation (dropping the
// marks of planets settled or gone meanwhile).
class colonize_order : public Order {
public:
    colonize_order();

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_Colonize; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<colonize_order>(); }
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;

private:
    unsigned nextCheck;
};
