// What empires send a host's players, through the network manager.
#include "net/internal/empire_network_link.h"

#include "empire/empire_network.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"

namespace {

// Carries messages from empire code to a host's players through the network manager. When this
// side is not the server, nothing is sent and hasRemotePlayer answers false. The connection is
// looked up from the empire at each call, so no state is kept here.
class NetEmpireLink : public EmpireNetwork {
public:
    bool hasRemotePlayer(const empire& e) const override
    {
        return netState.networkManager->server && netState.networkManager->findPlayerConnection(&e) != unassignedGuid;
    }
    void sendToPlayer(const empire& e, BitStream& message, int channel, MessageReliability reliability) override
    {
        NetworkManager& manager = *netState.networkManager;
        if (!manager.server)
            return;
        const PeerGuid player = manager.findPlayerConnection(&e);
        // An unassigned guid addresses everyone, as sendToAllPlayers uses it; without this check a
        // message for an empire nobody plays would reach all players.
        if (player != unassignedGuid)
            manager.send(message, player, uint8_t(channel), reliability);
    }
    void sendToAllPlayers(BitStream& message, int channel, MessageReliability reliability) override
    {
        if (netState.networkManager->server)
            netState.networkManager->send(message, unassignedGuid, uint8_t(channel), reliability);
    }
};

} // namespace

void installEmpireNetworkLink()
{
    static NetEmpireLink link;
    empireNetwork.install(&link);
}
