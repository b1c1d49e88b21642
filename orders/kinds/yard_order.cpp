// The yard the retrofit and scuttle orders go to, and its records.
#include "orders/kinds/internal/yard_order.h"

#include "foundation/bit_stream.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/wire_encodings.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"

// Holds the yard a ship is sent to, with the owner it had at issue, and the records that the yard
// orders share. A yard that is no longer valid or has another owner fails yardHolds. Loading
// queues the order first and resolves the yard by its UID afterwards, through fixYard.
yard_order::yard_order(generic_object* at) : ownerAtIssue(at ? at->getOwner() : nullptr) { yard.set(at); }

bool yard_order::yardHolds(const generic_object* unit) const
{
    // The unit must be hulled and cannot be its own yard. An ownerless yard passes as long as it
    // stays ownerless.
    const generic_object* at = yard.get();
    return unit->getKind() == kindHulled && isLive(at) && at->getOwner() == ownerAtIssue && at != unit;
}

void yard_order::describe(std::wstring& out) const
{
    out = describeWithName(kindText(getType()), yard.get());
}

void yard_order::write(BitStream& out) const
{
    Order::write(out);
    writeCompactUint(out, uidOf(yard.get()));
}

void yard_order::save(SaveFileWriter& out) const
{
    if (!saveKindWhile(out, isLive(yard.get())))
        return;
    writeCompactInt(yard.get()->getUID(), out);
}

void yard_order::fixYard(Order& order, generic_object* object)
{
    auto& placed = static_cast<yard_order&>(order);
    placed.yard.set(object);
    // The record holds no owner, so the present one becomes the one yardHolds compares with.
    placed.ownerAtIssue = object->getOwner();
}

void yard_order::loadYard(SaveFileReader& in, UnitAI& queue, std::unique_ptr<yard_order> order)
{
    uint32_t uid = 0;
    readCompactInt(uid, in);
    yard_order& placed = *order;
    queue.appendOrder(std::move(order));
    resolveSavedTarget(queue, placed, uid, fixYard);
}
