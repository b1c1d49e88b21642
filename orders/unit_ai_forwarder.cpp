// The client's forwarding handler: every queue change a player asks of a replica goes to the host as a command,
// and the mirror is filled from the server's summaries.
#include "orders/internal/unit_ai_forwarder.h"

#include <algorithm>
#include <vector>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/internal/order_queue_command.h"
#include "universe/generic_object.h"

namespace {
// Sends queue changes to the host as commands naming the object by its UID, and leaves the local
// queue as it is. That queue is a mirror of placeholder orders, replaced as a whole whenever
// readOrderSummaries gets a complete record. Placeholders handed to the setting, inserting and
// appending calls therefore go into the mirror, and other orders are forwarded.
// writeOrderSummaries produces the record that readSummaryList takes apart, so the two must change
// together.
bool isPlaceholder(const Order& order) { return order.getType() == placeholderOrderType(); }
} // namespace

// The order moves into the command, so the caller no longer owns it; a change shows in the mirror
// only with later summaries.
void UnitAI_Forwarder::forward(unsigned char operation, std::unique_ptr<Order> order)
{
    submit(OrderQueueCommand(object->getUID(), operation, std::move(order)));
}

void UnitAI_Forwarder::setOrder(std::unique_ptr<Order> order, bool clear)
{
    if (isPlaceholder(*order))
        setLocalOrder(std::move(order), clear);
    else
        forward(clear ? opSetOrderClearing : opSetOrder, std::move(order));
}

void UnitAI_Forwarder::insertBeforeAutomation(std::unique_ptr<Order> order)
{
    if (isPlaceholder(*order))
        insertLocalBeforeAutomation(std::move(order));
    else
        forward(opInsertBeforeAutomation, std::move(order));
}

void UnitAI_Forwarder::appendOrder(std::unique_ptr<Order> order)
{
    if (isPlaceholder(*order))
        appendLocalOrder(std::move(order));
    else
        forward(opAppend, std::move(order));
}

void UnitAI_Forwarder::removeOrdersOfType(unsigned type, bool includeAutomation)
{
    // The kind travels as one byte, so kind numbers must stay below 256; the automation choice is
    // carried by the operation.
    submit(OrderQueueCommand(object->getUID(), includeAutomation ? opRemoveTypeWithAutomation : opRemoveType,
                             uint8_t(type)));
}

void UnitAI_Forwarder::clearOrders(bool all) { submit(OrderQueueCommand(object->getUID(), all ? opClearAll : opClear)); }

void UnitAI_Forwarder::removeOrderAt(unsigned index)
{
    submit(OrderQueueCommand(object->getUID(), opRemoveAt, uint16_t(index)));
}

void UnitAI_Forwarder::removeOrder(const Order* order)
{
    // The host cannot use a local pointer, so the order is named by its place. One that is not in
    // the mirror gives the order count, and nothing is sent.
    const unsigned index = indexOf(order);
    if (index < getOrderCount())
        removeOrderAt(index);
}

namespace {

constexpr unsigned mostSummaries = 31; // the count has 5 bits
constexpr unsigned longestSummaryText = 100;

// The record's orders as placeholders; false on a short record. Every summary takes at least 41 bits (an empty
// text, the bit and the kind), so a count the record cannot hold fails before anything is made.
bool readSummaryList(BitStream& in, std::vector<std::unique_ptr<networked_order>>& mirror)
{
    constexpr size_t shortestSummaryBits = 8 + 1 + 32;
    uint8_t count = 0;
    // The unread bits no longer include the count: 3 summaries need 3 * 41 = 123 further bits, and
    // with 122 the record is refused.
    if (!in.ReadBits(count, 5) || size_t(count) * shortestSummaryBits > in.GetNumberOfUnreadBits())
        return false;
    for (unsigned i = 0; i < count; ++i) {
        auto order = std::make_unique<networked_order>();
        uint32_t type = 0;
        // ReadBit returns the bit itself and cannot report the end of the record, so a remaining
        // bit is checked for first.
        if (!readWideString(in, order->description) || in.GetNumberOfUnreadBits() < 1)
            return false;
        order->automation = in.ReadBit() ? 1 : 0;
        if (!in.Read(type))
            return false;
        order->type = type;
        mirror.push_back(std::move(order));
    }
    return true;
}

} // namespace

bool UnitAI_Forwarder::readOrderSummaries(BitStream& in)
{
    // Read into a separate list first, so that a short record leaves the present mirror untouched.
    std::vector<std::unique_ptr<networked_order>> mirror;
    if (!readSummaryList(in, mirror))
        return false;
    // Automation placeholders go too, since the new list brings its own.
    clearLocalOrders(true);
    for (auto& order : mirror)
        appendLocalOrder(std::move(order));
    return true;
}

bool readOrderSummaries(BitStream& in, ObjectAI* handler)
{
    if (auto* forwarder = dynamic_cast<UnitAI_Forwarder*>(handler))
        return forwarder->readOrderSummaries(in);
    // Another handler, or none, still has the record read, so that the stream stands at whatever
    // follows it.
    std::vector<std::unique_ptr<networked_order>> passedOver;
    return readSummaryList(in, passedOver);
}

void writeOrderSummaries(BitStream& out, const ObjectAI& handler)
{
    // Orders beyond the first 31 are left out, as the count could not express them.
    const unsigned count = std::min(handler.getOrderCount(), mostSummaries);
    out.WriteBits(count, 5);
    std::wstring text;
    for (unsigned i = 0; i < count; ++i) {
        const Order* order = handler.getOrder(i);
        order->describe(text);
        writeWideString(out, text, longestSummaryText);
        out.WriteBit(order->isAutomation());
        out.Write(uint32_t(order->getType()));
    }
}
