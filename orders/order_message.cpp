// Message 116: writing its header, and the host's checks and application.
#include "orders/internal/order_message.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "orders/kinds/movement.h"
#include "orders/object_ai.h"
#include "orders/order_records.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"

// Starts the stream afresh, so an operand must be written after this call. The host reads the unit
// as 32 bits and the operation as 8, and the widths here must match.
void writeOrderMessageHeader(BitStream& stream, const generic_object* unit, uint8_t operation)
{
    stream.Reset();
    stream.Write(orderMessageId);
    stream.Write(uint32_t(unit->getUID()));
    stream.Write(operation);
}

bool senderMayGive(const Order& order, const empire* sender)
{
    // Only planets and hulled objects are restricted. One passes if the sender owns it, if it has
    // no valid owner, or if the sender is allied with its owner.
    const generic_object* used = order.getUsedObject();
    if (!used || (used->getKind() != kindPlanet && used->getKind() != kindHulled))
        return true;
    const empire* owner = used->getOwner();
    return owner == sender || !owner || !owner->isValid() || (sender && sender->isAllied(owner));
}

namespace {

// Holds the unit named by the message for the span of its handling.
class HeldUnit {
public:
    // getObjectByID hands out a reference that the destructor gives back, which is why copying is
    // barred: a copy would release it twice.
    explicit HeldUnit(uint32_t uid) : unit(getObjectByID(uid)) {}
    ~HeldUnit()
    {
        if (unit)
            releaseObject(unit);
    }
    HeldUnit(const HeldUnit&) = delete;
    HeldUnit& operator=(const HeldUnit&) = delete;
    generic_object* get() const { return unit; }

private:
    generic_object* unit;
};

// A ship that is told to stop also lets go of its weapons' targets.
void stopAndCeaseFire(generic_object* unit)
{
    stopUnit(unit);
    ceaseFire(unit);
}

bool removeAt(BitStream& stream, generic_object* unit, ObjectAI& ai)
{
    uint16_t index = 0;
    if (!stream.Read(index))
        return false;
    if (index >= ai.getOrderCount())
        return false;
    ai.removeOrderAt(index);
    // Removing a later order leaves movement and targets alone: taking out index 2 changes only
    // the queue.
    if (index == 0)
        stopAndCeaseFire(unit);
    return true;
}

bool removeType(BitStream& stream, ObjectAI& ai, bool includeAutomation)
{
    uint8_t type = 0;
    if (!stream.Read(type))
        return false;
    ai.removeOrdersOfType(type, includeAutomation);
    return true;
}

bool giveOrder(BitStream& stream, generic_object* unit, ObjectAI& ai, uint8_t operation, const empire* sender)
{
    std::unique_ptr<Order> order = readOrderFromStream(stream, unit);
    if (!order || !senderMayGive(*order, sender))
        return false;
    // If both bits are set, append wins; with neither, the order goes to setOrder.
    if (operation & opAppend)
        ai.appendOrder(std::move(order));
    else if (operation & opInsertBeforeAutomation)
        ai.insertBeforeAutomation(std::move(order));
    else
        ai.setOrder(std::move(order), operation & opSetOrderClearing);
    return true;
}

bool applyOperation(BitStream& stream, generic_object* unit, uint8_t operation, const empire* sender)
{
    ObjectAI& ai = *unit->getAI();
    // The first matching bit decides, so a byte with both opRemoveAt and opClear only removes one
    // order. Bit 16 is the extra flag for clearing and for removal by type alike.
    if (operation & opRemoveAt)
        return removeAt(stream, unit, ai);
    if (operation & opClear) {
        ai.clearOrders(operation & 16);
        stopAndCeaseFire(unit);
        return true;
    }
    if (operation & opRemoveType)
        return removeType(stream, ai, operation & 16);
    return giveOrder(stream, unit, ai, operation, sender);
}

} // namespace

bool applyOrderMessage(BitStream& stream, empire* senderEmpire)
{
    uint32_t uid = 0;
    uint8_t operation = 0;
    if (!networkLink->isServer() || !senderEmpire || !stream.Read(uid) || !stream.Read(operation))
        return false;
    // Declared before the lock guard so that it is destroyed after it: the lock is given back
    // while the reference still keeps the object.
    const HeldUnit unit(uid);
    generic_object* object = unit.get();
    if (!object || object->getOwner() != senderEmpire || !object->getAI())
        return false;
    // The operation reads the peer's record and makes orders from it: a guard gives the lock back if that throws.
    ObjectLockGuard hold(*object);
    // Asked again under the lock, because the AI may have changed since the check above;
    // applyOperation dereferences it without a test.
    return object->getAI() && applyOperation(stream, object, operation, senderEmpire);
}
