// What an empire's commands and build lists ask of the orders library, which installs its side at start-up.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class ObjectAI;
class build_priorities;
class generic_object;

// The default gives no orders and keeps no build lists. Handler calls come with the handler's object locked.
class EmpireOrdersLink {
public:
    virtual ~EmpireOrdersLink() = default;
    // The number of orders queued on the handler.
    virtual unsigned queuedOrders(const ObjectAI* ai) const { return 0; }
    // Whether the handler already carries supplies: a transfer or a collect order is queued.
    virtual bool isSupplying(const ObjectAI* ai) const { return false; }
    // Appends to the supplier's queue, without clearing it: with `moveFirst` a move to the supplier's parent, then
    // a transfer of the resource to the target, then a collect order of the resource. The supplier is locked and
    // has a handler.
    virtual void giveSupplyOrders(generic_object* supplier, generic_object* target, const std::wstring& resource,
                                  bool moveFirst)
    {
    }
};

// Installed by the orders library's registration; until then the default above.
extern UpwardLink<EmpireOrdersLink> empireOrders;
