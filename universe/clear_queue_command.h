// A cleared construction queue as a player's command (message 117 sub-code 5): the queue's clear operation
// submits it, so the record is universe's; the host's reader of message 117 (script_universe) makes it again.
#pragma once
#include <cstdint>

#include "app/player_commands.h"

class ClearQueueCommand final : public PlayerCommand {
public:
    static const CommandKind kind_;
    explicit ClearQueueCommand(uint32_t objectUID) : object(objectUID) {}
    const CommandKind& kind() const override { return kind_; }
    // The object's UID as 32 bits, then the sub-code.
    void write(BitStream& out) const override;
    // The object exists and `sender` owns it.
    bool senderMay(const empire& sender) const override;
    // Every item deleted, under the object's lock with a reference held; false when the object is gone.
    bool apply() const override;

    uint32_t object;
};
