// The universe's view of the network: this process's role, and the messages universe code built, through the
// network manager. Outside a network game everything answers as in a single-player game and nothing is sent.
#include "net/internal/universe_network_link.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_creation.h"

namespace {

constexpr uint8_t objectUpdateMessage = 138;
constexpr uint8_t ownerCode = 0, dockedCode = 1, undockedCode = 2;
// The owner byte of no owner (the placeholder empire's id).
constexpr uint8_t noOwnerID = 131;
// Owner and docking changes go reliable on channel 2.
constexpr uint8_t objectChangeChannel = 2;

BitStream& startObjectUpdate(const generic_object& object, uint8_t code)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(objectUpdateMessage, 8);
    writeCompactUint(out, object.getUID());
    out.WriteBits(code, 8);
    return out;
}

class UniverseNetworkLink : public NetworkLink {
public:
    bool isClient() const override { return netState.networkManager->client; }
    bool isServer() const override { return netState.networkManager->server; }
    void sendOwnerChange(generic_object* object, const empire* owner) override
    {
        if (!isServer() || !object)
            return;
        BitStream& out = startObjectUpdate(*object, ownerCode);
        out.WriteBits(owner ? uint8_t(owner->ID) : noOwnerID, 8);
        netState.networkManager->send(out, unassignedGuid, objectChangeChannel, MessageReliability::reliable);
    }
    void sendDocked(generic_object* object, generic_object* carrier) override
    {
        if (!isServer() || !object || !carrier)
            return;
        BitStream& out = startObjectUpdate(*object, dockedCode);
        writeCompactUint(out, carrier->getUID());
        netState.networkManager->send(out, unassignedGuid, objectChangeChannel, MessageReliability::reliable);
    }
    // The object's place beside the carrier and its heading, which the undocking drew.
    void sendUndocked(generic_object* carrier, generic_object* object) override
    {
        if (!isServer() || !object || !carrier)
            return;
        BitStream& out = startObjectUpdate(*carrier, undockedCode);
        writeCompactUint(out, object->getUID());
        out.WriteVector(object->position);
        out.Write(object->rotation.Y);
        netState.networkManager->send(out, unassignedGuid, objectChangeChannel, MessageReliability::reliable);
    }
    void sendDestroyed(generic_object* object, bool silent) override
    {
        if (isServer() && object)
            netState.networkManager->sendObjectFlag(*object, silent);
    }
    void sendToAllPeers(BitStream& message) override
    {
        if (isServer())
            netState.networkManager->send(message, unassignedGuid, 0, MessageReliability::reliableOrdered);
    }
    void send(BitStream& message, MessageReliability delivery, unsigned char channel) override
    {
        if (isServer() || isClient())
            netState.networkManager->send(message, unassignedGuid, channel, delivery);
    }
    // Each record of the object and of what it holds goes to every peer as soon as it is written.
    void sendObjectCreation(generic_object* object) override
    {
        if (!isServer() || !object)
            return;
        NetworkManager& manager = *netState.networkManager;
        writeObjectCreation(
            *object,
            [&manager](BitStream& message, unsigned char channel) {
                manager.send(message, unassignedGuid, channel, MessageReliability::reliableOrdered);
            },
            scratchBitStream());
    }
    void sendToEmpire(BitStream& message, const empire* owner) override
    {
        if (!isServer())
            return;
        const PeerGuid player = netState.networkManager->findPlayerConnection(owner);
        if (player != unassignedGuid)
            netState.networkManager->send(message, player, 0, MessageReliability::reliableOrdered);
    }
    // The manager keeps its own reference while the object waits; only a client queues.
    void requestObjectSync(generic_object* object) override { netState.networkManager->queueObjectCheck(object); }
};

} // namespace

void installUniverseNetworkLink()
{
    static UniverseNetworkLink link;
    networkLink.install(&link);
}
