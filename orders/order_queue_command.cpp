// Message 116: a unit's queue operation as a record, the host's checks and its application.
#include "orders/internal/order_queue_command.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "orders/internal/order_commands.h"
#include "orders/internal/unit_ai_forwarder.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "orders/internal/order_records.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"

const CommandKind OrderQueueCommand::kind_{"order queue", "orders", 116};

bool senderMayGive(const Order& order, const empire* sender)
{
    const generic_object* used = order.getUsedObject();
    if (!used || (used->getKind() != kindPlanet && used->getKind() != kindHulled))
        return true;
    const empire* owner = used->getOwner();
    return owner == sender || !owner || !owner->isValid() || (sender && sender->isAllied(owner));
}

namespace {

// Which operand the operation byte carries, by the host's precedence.
enum class Operand { index, none, kind, order };

Operand operandOf(uint8_t operation)
{
    if (operation & opRemoveAt)
        return Operand::index;
    if (operation & opClear)
        return Operand::none;
    if (operation & opRemoveType)
        return Operand::kind;
    return Operand::order;
}

// A ship that is told to stop also lets go of its weapons' targets.
void stopAndCeaseFire(generic_object* unit)
{
    stopUnit(unit);
    ceaseFire(unit);
}

} // namespace

OrderQueueCommand::OrderQueueCommand(uint32_t unitUID, uint8_t op, std::unique_ptr<Order> given)
    : unit(unitUID), operation(op), order(std::move(given))
{
    if (!order)
        return;
    BitStream record;
    order->write(record);
    orderRecord.assign(record.GetData(), record.GetData() + record.GetNumberOfBytesUsed());
    orderBits = record.GetNumberOfBitsUsed();
}

OrderQueueCommand::OrderQueueCommand(uint32_t unitUID, uint8_t op, unsigned value)
    : unit(unitUID), operation(op), operand(value)
{
}

OrderQueueCommand::~OrderQueueCommand() = default;

void OrderQueueCommand::write(BitStream& out) const
{
    out.Write(unit);
    out.Write(operation);
    switch (operandOf(operation)) {
    case Operand::index: out.Write(uint16_t(operand)); break;
    case Operand::none: break;
    case Operand::kind: out.Write(uint8_t(operand)); break;
    case Operand::order: {
        // The order starts on a byte boundary (after 48 bits), as it did in its own stream: its aligned fields
        // keep their padding.
        const size_t whole = orderBits / 8;
        out.Write(orderRecord.data(), whole);
        if (const unsigned rest = unsigned(orderBits % 8))
            out.WriteBits(orderRecord[whole] >> (8 - rest), rest);
        break;
    }
    }
}

bool OrderQueueCommand::senderMay(const empire& sender) const
{
    const HeldObjectByID held(unit);
    const generic_object* object = held.get();
    if (!object || object->getOwner() != &sender || !object->getAI())
        return false;
    return operandOf(operation) != Operand::order || (order && senderMayGive(*order, &sender));
}

bool OrderQueueCommand::giveOrder(generic_object* object) const
{
    std::unique_ptr<Order> given = std::move(order);
    if (!given) {
        BitStream record(orderRecord.data(), orderRecord.size(), false);
        record.SetWriteOffset(orderBits);
        given = readOrderFromStream(record, object);
    }
    ObjectAI& ai = *object->getAI();
    if (!given)
        return false;
    if (operation & opAppend)
        ai.appendOrder(std::move(given));
    else if (operation & opInsertBeforeAutomation)
        ai.insertBeforeAutomation(std::move(given));
    else
        ai.setOrder(std::move(given), operation & opSetOrderClearing);
    return true;
}

bool OrderQueueCommand::apply() const
{
    const HeldObjectByID held(unit);
    generic_object* object = held.get();
    if (!object)
        return false;
    ObjectLockGuard hold(*object);
    ObjectAI* ai = object->getAI();
    // A replica's handler would only forward the operation again: nothing is carried out on a mirror.
    if (!ai || dynamic_cast<UnitAI_Forwarder*>(ai))
        return false;
    switch (operandOf(operation)) {
    case Operand::index:
        if (operand >= ai->getOrderCount())
            return false;
        ai->removeOrderAt(operand);
        if (operand == 0)
            stopAndCeaseFire(object);
        return true;
    case Operand::none:
        ai->clearOrders(operation & 16);
        stopAndCeaseFire(object);
        return true;
    case Operand::kind: ai->removeOrdersOfType(operand, operation & 16); return true;
    case Operand::order: return giveOrder(object);
    }
    return false;
}

bool readOrderQueueCommand(BitStream& in, empire* sender)
{
    uint32_t uid = 0;
    uint8_t operation = 0;
    if (!in.Read(uid) || !in.Read(operation))
        return false;
    switch (operandOf(operation)) {
    case Operand::index: {
        uint16_t index = 0;
        return in.Read(index) && receiveCommand(OrderQueueCommand(uid, operation, index), sender);
    }
    case Operand::none: return receiveCommand(OrderQueueCommand(uid, operation), sender);
    case Operand::kind: {
        uint8_t type = 0;
        return in.Read(type) && receiveCommand(OrderQueueCommand(uid, operation, type), sender);
    }
    case Operand::order: break;
    }
    // The order's record is read for the unit that receives it, under the unit's lock as its queue changes are (a
    // guard gives the lock back if a reader throws). Reading makes the order, and a tool order claims its planet
    // for the unit's empire until it goes: only a unit of the sender's own is read for, or a forged order for
    // another empire's unit would take that empire's claim away with it.
    const HeldObjectByID held(uid);
    if (!held.get() || !sender || held.get()->getOwner() != sender)
        return false;
    std::unique_ptr<Order> order;
    {
        ObjectLockGuard hold(*held.get());
        order = readOrderFromStream(in, held.get());
    }
    if (!order || !receiveCommand(OrderQueueCommand(uid, operation, std::move(order)), sender))
        return false;
    logInfo("Order from empire %u for object %u\n", unsigned(sender->ID), uid);
    return true;
}
