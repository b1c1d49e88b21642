// The fleet handler of network games: the host runs the fleet and tells the owner's player of every change
// (message 146); a client asks the host for changes through the same message and applies the host's answers.
#pragma once
#include <atomic>
#include <cstdint>

#include "orders/fleet_ai.h"

class BitStream;
class empire;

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

    void setOrder(std::unique_ptr<Order> order, bool clear) override;
    void insertBeforeAutomation(std::unique_ptr<Order> order) override;
    void appendOrder(std::unique_ptr<Order> order) override;
    void clearOrders(bool all) override;
    void tick(float dt) override;
    void release() override;
    void setName(const std::wstring& newName) override;
    void set_stayInFormation(bool value) override;
    void addMember(generic_object* object) override;
    void removeMember(generic_object* object) override;
    void setFormationObject(std::unique_ptr<fleet_formation> replacement) override;
    void setFormationType(int type) override;
    bool giveUpCommand() override;

    // Resets the stream and writes the message's id, the sub-code and the fleet's ID.
    bool writeHeader(uint8_t subCode, BitStream& stream) const;
    // A client sends to the host; the host to the player of the object's owner (the commander's without one).
    void sendToOwner(BitStream& stream, const generic_object* object) const;
    // Applies a received body (the header read); false when it could not be read.
    bool readMessage(uint8_t subCode, BitStream& stream);
    // Sends the full state and marks the fleet synchronised.
    void writeState(BitStream& stream);
    // A client's end of a fleet the host dissolved: every ship gets its own handler back.
    void dissolve();

    // When the handler is a synchronised fleet, its full state goes out through the thread's scratch stream.
    static void notifyIfSynced(ObjectAI* handler);

    std::atomic<bool> synced{false};

private:
    void sendChange(uint8_t subCode, const generic_object* object);
    bool readFullState(BitStream& stream);
    bool readNewCommander(BitStream& stream);
};

// Message 146 as received, positioned after the id. On the host `sender` is the empire of the sending player and
// every change is checked against it: the host trusts no fleet, commander or member that the sender does not own,
// and assigns the IDs of fleets a client reports. On a client `sender` is ignored (only the host sends). False
// when the message was dropped.
bool applyFleetMessage(BitStream& stream, const empire* sender);
