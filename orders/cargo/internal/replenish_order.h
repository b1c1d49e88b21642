// Keeping a carrier's bays full: a builder nearby produces the fighters it has lost.
#pragma once

#include "orders/order.h"
#include "orders/internal/order_records.h"

// Passive automation on a carrier whose design asks for replenishing and names its fighter: every half second,
// while the bays have room for one more fighter of the newest revision, the best builder of the owner nearby gets
// one such fighter in its queue, delivered to the carrier.
class replenish_order : public Order {
public:
    replenish_order();

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_Replenish; }
    int execute(generic_object* carrier) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<replenish_order>(); }
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;

private:
    unsigned interval;
    unsigned nextCheck;
};
