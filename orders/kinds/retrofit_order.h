// Having a yard rebuild a ship to the newest revision of its design.
#pragma once
#include "orders/kinds/internal/yard_order.h"

// Flies the ship to the yard and queues the retrofit there (cheaper when the ship was parked at the yard already),
// then ends. A ship whose design has no newer revision ends the order at its first run. Fleets keep it with the
// commander.
class retrofit_order : public yard_order {
public:
    explicit retrofit_order(generic_object* at) : yard_order(at) {}

    unsigned getType() const override { return OrdT_Retrofit; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;

    static const OrderKindRecords records;

private:
    int examine(generic_object* unit);

    bool examined = false;
};
