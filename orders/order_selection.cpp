// Giving an order to the player's selection.
#include "orders/order_selection.h"

#include "empire/empire_registry.h"
#include "orders/object_ai.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"

namespace {
// Hands copies of one template order to the selected objects. giveOrderToSelection serves either
// the sole selected object or a walk over the whole selection, and giveCopy checks owner, handler
// and filter before it clones the order for that object.
OrderSelection nothingSelected;

// One object of the selection: only the player's own, under its lock.
void giveCopy(const Order& order, generic_object* object, const OrderFilter& filter, bool append)
{
    const empire* player = getPlayerEmpire();
    if (!object || !player || object->getOwner() != player)
        return;
    ObjectLockGuard hold(*object); // the filter and the copy may throw
    ObjectAI* ai = object->getAI();
    if (ai && (!filter || filter(object))) {
        // A null clone leaves the object's present orders untouched, in either mode.
        std::unique_ptr<Order> copy = order.cloneFor(object);
        if (copy && append)
            ai->appendOrder(std::move(copy));
        else if (copy)
            ai->setOrder(std::move(copy), true);
    }
}
} // namespace

UpwardLink<OrderSelection> orderSelection("orderSelection", "render", nothingSelected);

void giveOrderToSelection(std::unique_ptr<Order> order, const OrderFilter& filter)
{
    if (!order)
        return;
    OrderSelection& selection = *orderSelection;
    // Read once before the walk, so one command cannot append for some objects and replace for
    // others.
    const bool append = selection.queueModifierHeld();
    if (generic_object* sole = selection.holdSoleSelected()) {
        giveCopy(*order, sole, filter, append);
        releaseObject(sole);
        return;
    }
    selection.forEachSelected([&](generic_object* object) { giveCopy(*order, object, filter, append); });
}
