// Players' commands from a network client go to the host through the network manager. Outside a network game every
// command acts at once, as in a single-player game.
#include "net/internal/command_transport.h"

#include "app/player_commands.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"

namespace {

class NetCommandTransport : public CommandTransport {
public:
    bool isClient() const override { return netState.networkManager->client; }
    void sendToHost(BitStream& message, const CommandKind& kind) override
    {
        if (isClient())
            netState.networkManager->send(message, unassignedGuid, kind.channel, kind.reliability);
    }
};

} // namespace

void installCommandTransport()
{
    static NetCommandTransport transport;
    commandTransport.install(&transport);
}
