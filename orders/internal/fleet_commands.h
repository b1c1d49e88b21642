// A player's change of a fleet of a network game as a command (message 146 from a client): the host carries it out
// on its fleet and tells the owner's player; a client sends it and shows what it may meanwhile.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/player_commands.h"

class SyncedFleetAI;
class generic_object;

class FleetChangeCommand : public PlayerCommand {
public:
    // The kinds, one per sub-code a player sends: member added (1), removed (2), give up command (5), formation
    // type (6), name (7), stay in formation (8).
    static const std::array<const CommandKind*, 6>& kinds();

    // What changes: the sub-code and the field it carries.
    struct Change {
        uint8_t code;
        generic_object* member = nullptr; // sub-codes 1 and 2
        uint8_t formation = 0;            // 6
        bool stay = false;                // 8
        std::wstring name = {};           // 7
    };

    // Holds the fleet and the member (if any) for the record's span. The sub-code is one of the six above.
    FleetChangeCommand(SyncedFleetAI& fleet, Change change);
    ~FleetChangeCommand() override;
    FleetChangeCommand(const FleetChangeCommand&) = delete;
    FleetChangeCommand& operator=(const FleetChangeCommand&) = delete;

    const CommandKind& kind() const override;
    // The sub-code, the fleet's ID, then the field.
    void write(BitStream& out) const override;
    // The sender owns the fleet (its commander's owner), and the member a change names.
    bool senderMay(const empire& sender) const override;
    // The host's fleet: `SyncedFleetAI::carryOut`.
    bool apply() const override;
    // A client's fleet: a new formation type and the stay flag show at once; the rest waits for the host's word.
    void predict() const override;

    const Change& change() const { return what; }

private:
    SyncedFleetAI& fleet; // counted
    Change what;          // `member` counted
};
