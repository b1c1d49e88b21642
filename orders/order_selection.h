// Giving the player's orders to the selection: what it needs of the selection set and the controls, and the
// operation itself.
#pragma once
#include <functional>
#include <memory>

#include "foundation/upward_link.h"

class Order;
class generic_object;

// The selection set and the queue modifier key, as the client's rendering and controls keep them. The default has
// nothing selected. GUI thread.
class OrderSelection {
public:
    virtual ~OrderSelection() = default;
    // The one selected object with a reference added (the caller releases it), or null unless exactly one object
    // is selected.
    virtual generic_object* holdSoleSelected() { return nullptr; }
    // Calls `act` for each selected object, walking a copy of the selection, each object held during its call.
    virtual void forEachSelected(const std::function<void(generic_object*)>& act) {}
    // While the key is held, given orders are appended rather than replacing the ordinary orders.
    virtual bool queueModifierHeld() const { return false; }
};

// Installed by the renderer, whose selection set it reads; the queue key is the controls' answer, through the
// renderer.
extern UpwardLink<OrderSelection> orderSelection;

using OrderFilter = std::function<bool(generic_object*)>;

// Gives a copy of the template (made for each object) to every selected object of the local player's empire
// whose handler exists and that the filter (when given) accepts: appended while the queue modifier is held, else
// replacing its ordinary orders. Each object is changed under its lock. The template goes at the end.
void giveOrderToSelection(std::unique_ptr<Order> order, const OrderFilter& filter = {});
