// Message 116: a client's change of one unit's order queue, applied by the host.
#pragma once
#include <cstdint>

class BitStream;
class Order;
class empire;
class generic_object;

constexpr unsigned char orderMessageId = 116;

// The operation byte: the low bits name the queue operation, 16 widens clearing and removal by kind.
enum OrderMessageOperation : uint8_t {
    opSetOrder = 0,
    opSetOrderClearing = 1,
    opAppend = 2,
    opInsertBeforeAutomation = 4,
    opClear = 8,
    opClearAll = 24,
    opRemoveType = 32,
    opRemoveTypeWithAutomation = 48,
    opRemoveAt = 64,
};

// Resets the stream and writes the message: id, the unit's UID (32 bits, most significant byte first) and the
// operation; the caller appends the operand.
void writeOrderMessageHeader(BitStream& stream, const generic_object* unit, uint8_t operation);

// The host's handling, the stream positioned after the id. Applied only while hosting, to a unit that the sender's
// empire owns and that has a handler; an order that would use another empire's planet or ship (a transfer's or a
// tool's target) is refused. False when the message was dropped.
bool applyOrderMessage(BitStream& stream, empire* senderEmpire);

// Whether a player of `sender` may give the order: it uses no planet or ship of another real empire.
bool senderMayGive(const Order& order, const empire* sender);
