// Automatic undocking: a carrier's standing order that releases its craft as the threat in its system changes.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"

// Checks every 2 s, and at once when the system's enemy presence changes; never ends.
class autoundock_order : public Order {
public:
    autoundock_order();

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_AutoUnDock; }
    int execute(generic_object* carrier) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<autoundock_order>(); }
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;

private:
    unsigned short interval = 2000;
    bool threatSeen = false; // the enemy-military state of the last check
    unsigned nextCheck;
};
