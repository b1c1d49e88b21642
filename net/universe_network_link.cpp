// The universe's view of the network: this process's role from the network manager. Objects' messages are not
// sent yet, so outside a network game (no manager) everything answers as in a single-player game.
#include "net/internal/universe_network_link.h"

#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "universe/network_link.h"

namespace {

class UniverseNetworkLink : public NetworkLink {
public:
    bool isClient() const override { return netState.networkManager && netState.networkManager->client; }
    bool isServer() const override { return netState.networkManager && netState.networkManager->server; }
};

} // namespace

void installUniverseNetworkLink()
{
    static UniverseNetworkLink link;
    networkLink.install(&link);
}
