// Designs' default orders as order descriptors: parsed from order texts, and created and given to a unit.
#include "orders/internal/design_order_link.h"

#include "design/design_order_link.h"
#include "orders/object_ai.h"
#include "orders/order_descriptor.h"

namespace {

OrderArgument argumentOf(const DesignOrderArgument& record)
{
    switch (record.type) {
    case OA_CommonString:
        return OrderArgument::commonString(record.text);
    case OA_String:
        return OrderArgument::ownString(record.text);
    case OA_Float:
        return OrderArgument::number(record.number);
    case OA_Bool:
        return OrderArgument::flag(record.flag);
    default:
        return {};
    }
}

DesignOrderArgument recordOf(const OrderArgument& argument)
{
    DesignOrderArgument record;
    record.type = argument.getType();
    if (const std::wstring* text = argument.getString())
        record.text = *text;
    record.number = argument.getFloat(0);
    record.flag = argument.getBool(false);
    return record;
}

// A record of a file older than the kinds keeps only its text: it is parsed now.
OrderDescriptor descriptorOf(const DesignOrder& order)
{
    if (order.type == OrdT_Unspecified && !order.text.empty())
        return parseOrderDescriptorText(order.text);
    OrderDescriptor descriptor(order.type);
    descriptor.arg1 = argumentOf(order.arguments[0]);
    descriptor.arg2 = argumentOf(order.arguments[1]);
    return descriptor;
}

class OrdersForDesigns : public DesignOrderLink {
public:
    DesignOrder parseOrder(const std::wstring& text) const override
    {
        const OrderDescriptor descriptor = parseOrderDescriptorText(text);
        DesignOrder order;
        order.type = descriptor.type;
        order.arguments[0] = recordOf(descriptor.arg1);
        order.arguments[1] = recordOf(descriptor.arg2);
        return order;
    }
    bool giveOrder(ObjectAI* ai, const DesignOrder& order) override
    {
        std::unique_ptr<Order> made = descriptorOf(order).createOrder();
        if (!ai || !made)
            return false;
        ai->setOrder(std::move(made), false);
        return true;
    }
};

} // namespace

void installDesignOrderLink()
{
    static OrdersForDesigns link;
    designOrderLink.install(&link);
}
