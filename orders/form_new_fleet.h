// Gathering ships into a new fleet: the selection's "form fleet" action, the script FleetFormer, and the command
// that carries it (message 136 sub-code 2 from a client).
#pragma once
#include <cstdint>
#include <vector>

#include "app/player_commands.h"

class generic_object;

// Ships and stations, by UID, to gather into one new fleet: led by the largest warship (hull class combat or
// carrier), else by the largest other ship. A leader that commands a warship fleet already hands its name and
// formation to the new fleet. Objects gone by then are passed over.
class FormFleetCommand : public PlayerCommand {
public:
    static const CommandKind kind_;
    static constexpr uint8_t subCode = 2;

    explicit FormFleetCommand(std::vector<uint32_t> objects = {}) : members(std::move(objects)) {}

    const CommandKind& kind() const override { return kind_; }
    // The sub-code, then {bit 1, compact UID} per object, ended by a bit 0.
    void write(BitStream& out) const override;
    // Every named object that is still there is the sender's, and one is named at least.
    bool senderMay(const empire& sender) const override;
    // False when no named object could lead.
    bool apply() const override;

    std::vector<uint32_t> members;
};

// Collects ships and stations with `act`; its destruction submits one command that forms the fleet of them (on a
// network client the host forms it). The thread that gives orders.
class formNewFleet {
public:
    formNewFleet() = default;
    ~formNewFleet();
    formNewFleet(const formNewFleet&) = delete;
    formNewFleet& operator=(const formNewFleet&) = delete;

    // Anything but a valid ship or station is passed over.
    void act(generic_object* object);
    // Forgets everything collected: the destruction then forms nothing and sends nothing.
    void cancel() { command.members.clear(); }

private:
    FormFleetCommand command;
};
