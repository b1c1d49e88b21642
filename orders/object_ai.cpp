// What the handlers give when the universe asks: an order of a kind with its defaults, a fuel transfer.
#include "orders/object_ai.h"

#include "orders/cargo/transfer_order.h"
#include "orders/order_descriptor.h"

void giveOrderOfType(ObjectAI& ai, unsigned type, bool clear)
{
    std::unique_ptr<Order> order = OrderDescriptor(type).createOrder();
    if (order && clear)
        ai.setOrder(std::move(order), true);
    else if (order)
        ai.appendOrder(std::move(order));
}

void appendFuelTransfer(ObjectAI& ai, generic_object* target, unsigned char mode)
{
    ai.appendOrder(std::make_unique<transfer_order>(mode, target, 1.f, L"Fuel", true));
}
