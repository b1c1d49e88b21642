// The dock order and its records.
#include "orders/kinds/dock_order.h"

#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/docking.h"
#include "universe/mobile_mover.h"

// Brings a unit to a carrier and docks it there, holding bay space for it on the way. The space is
// reserved either at construction, when the unit is given, or on the first execute, and the
// destructor gives it back. Saved and transmitted records hold only the carrier, so orders built
// from them reserve on their first step.
dock_order::dock_order(generic_object* into) { carrier.set(into); }

dock_order::dock_order(generic_object* into, generic_object* unit)
{
    carrier.set(into);
    reserveFor(unit);
}

dock_order::~dock_order()
{
    // Gives back the stored amount, not one worked out from the present radius, so that it matches
    // what was added.
    if (dockingUnit.get() && carrier.get())
        releaseBaySpace(carrier.get(), reserved);
}

void dock_order::reserveFor(generic_object* unit)
{
    dockingUnit.set(unit);
    // A unit of radius 3 takes 9 units of bay space.
    reserved = unit->radius * unit->radius;
    if (carrier.get())
        reserveBaySpace(carrier.get(), reserved);
}

// Docking clears the unit's ordinary orders, this one among them: nothing of the order is touched afterwards.
int dock_order::dockNow(generic_object* unit) { return dockObject(carrier.get(), unit) ? orderMoved : orderDone; }

int dock_order::execute(generic_object* unit)
{
    generic_object* into = carrier.get();
    if (!isLive(into) || into->getOwner() != unit->getOwner() || into == unit)
        return orderDone;
    if (!dockingUnit.get())
        reserveFor(unit);
    // A unit already parked at the carrier docks at once, without the space and attack tests
    // below.
    if (parkedAt(unit, into))
        return dockNow(unit);
    // Compared with free and not unreserved space, because this order's own reservation would
    // count against it: with 10 free and 9 reserved for this unit, only 1 is unreserved, yet the
    // unit fits.
    if (unit->radius * unit->radius > freeBaySpace(into))
        return orderDone;
    // The approach goes on under attack; only the docking itself waits until the attack is over.
    if (!comeAlongside(into, unit) || unit->isUnderAttack())
        return orderIdle;
    return dockNow(unit);
}

// The copy gets no unit and so holds no reservation until it is executed itself.
std::unique_ptr<Order> dock_order::clone() const { return std::make_unique<dock_order>(carrier.get()); }

void dock_order::describe(std::wstring& out) const { out = describeWithName(kindText(OrdT_Dock), carrier.get()); }

void dock_order::write(BitStream& out) const
{
    Order::write(out);
    writeCompactUint(out, uidOf(carrier.get()));
}

void dock_order::save(SaveFileWriter& out) const
{
    if (saveKindWhile(out, isLive(carrier.get())))
        writeCompactInt(carrier.get()->getUID(), out);
}

void dock_order::setCarrier(Order& order, generic_object* object) { static_cast<dock_order&>(order).carrier.set(object); }

namespace {
std::unique_ptr<Order> readDock(BitStream& in, generic_object*)
{
    const ReadObjectRef carrier(in);
    return carrier.get() ? std::make_unique<dock_order>(carrier.get()) : nullptr;
}
} // namespace

void loadDock(SaveFileReader& in, UnitAI& queue)
{
    uint32_t uid = 0;
    readCompactInt(uid, in);
    auto order = std::make_unique<dock_order>(nullptr);
    // Moving the unique_ptr does not move the order, so this reference stays usable for resolving
    // the target once the queue owns it.
    dock_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, uid, dock_order::setCarrier);
}

const OrderKindRecords dock_order::records{readDock, loadDock};
