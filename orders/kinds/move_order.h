// Flying to a point.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"

// Ends once the unit is within sqrt(radius^2 + slack^2) of the point, or at once when it cannot fly.
class move_order : public Order {
public:
    move_order(const irr::core::vector3df& point, float slack);

    unsigned getType() const override { return OrdT_Move; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    bool hasDestination() const override { return true; }
    irr::core::vector3df getTargetPoint() const override { return point; }

    static const OrderKindRecords records;

private:
    irr::core::vector3df point;
    float slack;         // what the records carry
    float slackSquared;  // what the arrival test uses
};
