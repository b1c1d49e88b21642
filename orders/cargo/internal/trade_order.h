// Local trade: a unit carries the trade goods from the empire's objects that have them to one that runs short.
#pragma once
#include <cstdint>

#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

// Passive automation. It scans a few of its system's objects per step for a partner that runs short of goods, then
// for a source that has them, and puts the transfers of one round trip in front of itself.
class trade_order : public Order {
public:
    trade_order();

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_Trade_Local; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<trade_order>(); }
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;

private:
    // The next child of the container at the scan cursor (wrapping), or null without children.
    generic_object* nextChild(const generic_object& container);
    int lookForPartner(generic_object& unit, const generic_object& container);
    int lookForSource(generic_object& unit, const generic_object& container);
    void queueRound(generic_object& unit, generic_object& source);
    void endRound();

    unsigned cursor = 0;
    unsigned scanned = 0;
    unsigned needs = 0; // bit i: trade good i runs short at the partner
    heldPointer partner;
    float partnerThreshold = 1.0f;
};
