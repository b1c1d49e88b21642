// The universe's view of the network: this process's role, and the messages universe code built, through the
// network manager. Outside a network game everything answers as in a single-player game and nothing is sent.
#include "net/internal/universe_network_link.h"

#include "foundation/bit_stream.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "universe/network_link.h"
#include "universe/object_creation.h"

namespace {

class UniverseNetworkLink : public NetworkLink {
public:
    bool isClient() const override { return netState.networkManager->client; }
    bool isServer() const override { return netState.networkManager->server; }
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
};

} // namespace

void installUniverseNetworkLink()
{
    static UniverseNetworkLink link;
    networkLink.install(&link);
}
