// The makers of the orders given at one target, by kind number.
#include "orders/targeted_orders.h"

#include "orders/order.h"

namespace {
TargetedOrderMaker makers[lastOrderType + 1] = {};
}

void registerTargetedOrderMaker(unsigned type, TargetedOrderMaker maker)
{
    if (type <= lastOrderType)
        makers[type] = maker;
}

std::unique_ptr<Order> makeTargetedOrder(unsigned type, generic_object* target)
{
    return type <= lastOrderType && makers[type] ? makers[type](target) : nullptr;
}
