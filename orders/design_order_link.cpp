// Designs' default orders as order descriptors: parsed from order texts, and created and given to a unit.
#include "orders/internal/design_order_link.h"

#include "design/design_order_link.h"
#include "orders/design_orders.h"
#include "orders/object_ai.h"
#include "orders/order_descriptor.h"

namespace {

class OrdersForDesigns : public DesignOrderLink {
public:
    DesignOrder parseOrder(const std::wstring& text) const override
    {
        return designOrderOf(parseOrderDescriptorText(text));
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
