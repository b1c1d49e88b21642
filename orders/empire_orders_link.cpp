// What empires' commands ask of units: how busy a unit is, and the supply run a Give Supplies command starts.
#include "orders/internal/empire_orders_link.h"

#include <memory>

#include "empire/empire_orders_link.h"
#include "orders/cargo/internal/stock_orders.h"
#include "orders/cargo/transfer_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/object_ai.h"
#include "orders/order.h"
#include "universe/generic_object.h"

namespace {

class OrdersForEmpires : public EmpireOrdersLink {
public:
    unsigned queuedOrders(const ObjectAI* ai) const override { return ai->getOrderCount(); }
    bool isSupplying(const ObjectAI* ai) const override
    {
        return ai->hasOrderOfType(OrdT_Transfer) || ai->hasOrderOfType(OrdT_Collect);
    }
    // The supply run: (the move to the supplier's parent,) the delivery to the target, then a refill.
    void giveSupplyOrders(generic_object* supplier, generic_object* target, const std::wstring& resource,
                          bool moveFirst) override
    {
        // Each order goes to the front of the queue, so they are handed over last first: the run then goes in
        // its own order, ahead of what the supplier was doing.
        ObjectAI* ai = supplier->getAI();
        ai->setOrder(std::make_unique<collect_order>(resource, 0.95f, true), false);
        ai->setOrder(std::make_unique<transfer_order>(TM_All_Full, target, 0.f, resource, true), false);
        generic_object* parent = supplier->getParent();
        if (moveFirst && parent) {
            float reach = 0.9f * parent->radius;
            if (reach < 0)
                reach = parent->radius;
            ai->setOrder(std::make_unique<goto_order>(parent, reach, false), false);
        }
    }
};

} // namespace

void installEmpireOrdersLink()
{
    static OrdersForEmpires link;
    empireOrders.install(&link);
}
