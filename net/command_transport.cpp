// Players' commands from a network client: this process's role from the network manager. Messages are not sent
// yet, so outside a network game (no manager) every command acts at once as in a single-player game.
#include "net/internal/command_transport.h"

#include "app/player_commands.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"

namespace {

class NetCommandTransport : public CommandTransport {
public:
    bool isClient() const override { return netState.networkManager && netState.networkManager->client; }
};

} // namespace

void installCommandTransport()
{
    static NetCommandTransport transport;
    commandTransport.install(&transport);
}
