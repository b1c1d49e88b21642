// Breaking a ship up at a yard for part of its cost.
#pragma once
#include "orders/kinds/internal/yard_order.h"

// Flies the ship to the yard (or finds it parked there) and scuttles it: half of what its design cost goes into the
// yard's stores as far as they have room, half of the rest to the owner's stock, and the ship is destroyed
// silently at its next tick.
class scuttle_order : public yard_order {
public:
    explicit scuttle_order(generic_object* at) : yard_order(at) {}

    unsigned getType() const override { return OrdT_Scuttle; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;

    static const OrderKindRecords records;
};

// Hands half the costs of the ship's design to the yard (what the yard has no room for, halved, to the owner's
// stats) and marks the ship for silent destruction.
void scuttleAt(generic_object& ship, generic_object& yard);
