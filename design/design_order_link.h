// What designs ask of orders: their default orders parsed from order texts and given to a unit's handler. The
// orders library implements it.
#pragma once
#include <string>

#include "design/hull_draft.h"
#include "foundation/upward_link.h"

class ObjectAI;

// The default knows no orders: an order text keeps only its text (kind 0) and nothing is given.
class DesignOrderLink {
public:
    virtual ~DesignOrderLink() = default;
    // "name", "name:first" or "name:first:second" as a default order; kind 0 for a name no order has.
    virtual DesignOrder parseOrder(const std::wstring& text) const
    {
        DesignOrder order;
        order.text = text;
        return order;
    }
    // Creates the order and puts it at the front of the handler's queue; false when the record makes no order.
    // The thread that ticks the unit, or the main thread before it ticks.
    virtual bool giveOrder(ObjectAI* ai, const DesignOrder& order) { return false; }
};

// Installed by the orders library's registration; until then the default above.
extern UpwardLink<DesignOrderLink> designOrderLink;
