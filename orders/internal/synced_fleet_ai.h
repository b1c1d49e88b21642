// The fleet handler of network games: the host runs the fleet and tells the owner's player of every change
// (message 146); a client's changes are commands (`FleetChangeCommand`) that travel in the same message, and its
// mirror applies the host's answers.
#pragma once
#include <atomic>
#include <cstdint>

#include "orders/fleet_ai.h"

class BitStream;
class FleetChangeCommand;

constexpr unsigned char fleetMessageId = 146;

// Sub-codes of message 146.
enum FleetMessageCode : uint8_t {
    fleetFullState = 0,
    fleetMemberAdded = 1,
    fleetMemberRemoved = 2,
    fleetCommandHandedOver = 3,
    fleetDissolved = 4,
    fleetGiveUpCommand = 5,
    fleetFormationType = 6,
    fleetNewName = 7,
    fleetStayInFormation = 8,
};

class SyncedFleetAI : public FleetAI {
public:
    using FleetAI::FleetAI;

    // Queue operations, the tick and the release run the fleet on the host; a client's copy hands the queue
    // operations to its commander's forwarder (whose commands go to the host) and runs only the commander's tick.
    void setOrder(std::unique_ptr<Order> order, bool clear) override;
    void insertBeforeAutomation(std::unique_ptr<Order> order) override;
    void appendOrder(std::unique_ptr<Order> order) override;
    void clearOrders(bool all) override;
    void tick(float dt) override;
    void release() override;
    // Once the owner's player knows the fleet (`synced`), each change below is a `FleetChangeCommand` given with
    // `submit`: the host carries it out and reports it, a client sends it. A client's copy keeps its name until
    // the host's word; it shows a new formation type and the stay flag at once.
    void setName(const std::wstring& newName) override;
    void set_stayInFormation(bool value) override;
    void addMember(generic_object* object) override;
    void removeMember(generic_object* object) override;
    void setFormationObject(std::unique_ptr<fleet_formation> replacement) override;
    void setFormationType(int type) override;
    // True while the fleet has a commander afterwards.
    bool giveUpCommand() override;

    // Resets the stream and writes the message's id, the sub-code and the fleet's ID.
    bool writeHeader(uint8_t subCode, BitStream& stream) const;
    // The host's word to the player of the object's owner (the commander's without one).
    void sendToOwner(BitStream& stream, const generic_object* object) const;
    // A client's mirror applies the host's word (the header read), and either side a full state (sub-code 0);
    // false when it could not be read.
    bool readMessage(uint8_t subCode, BitStream& stream);
    // The host carries a player's change out here and, once the owner's player knows the fleet, tells it. False
    // when there was nothing to do.
    bool carryOut(const FleetChangeCommand& command);
    // A client's copy shows its player's change until the host's word comes: a formation type and the stay flag.
    void predict(const FleetChangeCommand& command);
    // Sends the full state and marks the fleet synchronised.
    void writeState(BitStream& stream);
    // A client's end of a fleet the host dissolved: every ship gets its own handler back.
    void dissolve();

    // When the handler is a synchronised fleet, its full state goes out through the thread's scratch stream.
    static void notifyIfSynced(ObjectAI* handler);

    // The owner's player knows the fleet (its full state went out or came in): changes travel from now on.
    std::atomic<bool> synced{false};

private:
    void sendChange(uint8_t subCode, const generic_object* object);
    // The host's side of a player's give-up: a member takes command or the fleet dissolves, and the old
    // commander's owner hears which. False without a commander.
    bool handOverCommand();
    bool readFullState(BitStream& stream);
    bool readNewCommander(BitStream& stream);
};
