// What empires' commands ask of units: how busy a unit is, and the supply run a Give Supplies command starts.
#include "orders/internal/empire_orders_link.h"

#include <memory>

#include "empire/empire_orders_link.h"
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
    // The move to the supplier's parent comes first; the transfer and collect orders join the run once their
    // kinds exist.
    void giveSupplyOrders(generic_object* supplier, generic_object* target, const std::wstring& resource,
                          bool moveFirst) override
    {
        generic_object* parent = supplier->getParent();
        if (!moveFirst || !parent)
            return;
        float reach = 0.9f * parent->radius;
        if (reach < 0)
            reach = parent->radius;
        supplier->getAI()->setOrder(std::make_unique<goto_order>(parent, reach, false), false);
    }
};

} // namespace

void installEmpireOrdersLink()
{
    static OrdersForEmpires link;
    empireOrders.install(&link);
}
