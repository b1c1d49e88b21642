// A player's change of one unit's order queue as a command (message 116): what a client's replica asks of the
// host, and what the host carries out on the unit's handler.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "app/player_commands.h"

class Order;
class generic_object;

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

// One queue operation on the unit of that UID. The operand follows the host's precedence: bit 6 an index, else
// bit 3 nothing, else bit 5 an order kind, else the order itself.
class OrderQueueCommand : public PlayerCommand {
public:
    static const CommandKind kind_;

    // An order to set, append or insert; the record keeps its network form (written once, here).
    OrderQueueCommand(uint32_t unit, uint8_t operation, std::unique_ptr<Order> order);
    // An operation without an order: the index (bit 6) or the kind (bit 5) as `operand`, else nothing.
    OrderQueueCommand(uint32_t unit, uint8_t operation, unsigned operand = 0);
    ~OrderQueueCommand() override;

    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override;
    // The unit is the sender's and has a handler; an order uses no planet or ship of another real empire.
    bool senderMay(const empire& sender) const override;
    // Under the unit's lock, on its handler. The first run hands the queue the record's order; a record run
    // again gives it one read from the order's network form, as the host reads it.
    bool apply() const override;

private:
    bool giveOrder(generic_object* object) const;

    uint32_t unit;
    uint8_t operation;
    unsigned operand = 0;
    mutable std::unique_ptr<Order> order;
    std::vector<unsigned char> orderRecord; // the order's network form, from bit 0
    size_t orderBits = 0;
};

// Whether a player of `sender` may give the order: it uses no planet or ship of another real empire.
bool senderMayGive(const Order& order, const empire* sender);
