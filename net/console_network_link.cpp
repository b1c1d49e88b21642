// What the console's network commands reach of the network manager. Without a peer layer nothing connects or
// hosts: the attempts are refused, the player list is empty and chat goes nowhere; names are kept.
#include "net/internal/console_network_link.h"

#include "controls/console_network.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "universe/network_link.h"

namespace {

class NetConsoleLink : public ConsoleNetwork {
public:
    bool isServer() const override { return netState.networkManager && netState.networkManager->server; }
    bool isClient() const override { return netState.networkManager && netState.networkManager->client; }
    void shutdown() override
    {
        if (netState.networkManager)
            netState.networkManager->shutdown();
    }
    void setPlayerName(const std::wstring& name) override
    {
        if (netState.networkManager)
            netState.networkManager->nickname = name;
    }
    void sendToServer(BitStream& message) override
    {
        if (isClient())
            networkLink->send(message, MessageDelivery::reliableOrdered, 0);
    }
};

} // namespace

void installConsoleNetworkLink()
{
    static NetConsoleLink link;
    consoleNetwork.install(&link);
}
