// A planet removes one of its structures: queued ahead of the planet's other orders by its build rules.
#pragma once
#include "orders/order.h"

class subSystem;

// Known only to the planet that runs it: it is neither sent nor saved (its record is the empty type 0).
class remove_struct_order : public Order {
public:
    explicit remove_struct_order(const subSystem* toRemove) : structure(toRemove) {}

    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<remove_struct_order>(structure); }

private:
    const subSystem* structure; // the planet's; compared, never followed
};
