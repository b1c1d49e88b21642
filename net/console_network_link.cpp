// What the console's network commands reach of the network manager: hosting, joining, leaving, chat and the name.
#include "net/internal/console_network_link.h"

#include "controls/console_network.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/player_empires.h"
#include "net/net_state.h"
#include "universe/network_link.h"

namespace {

// Passes the console's network commands to the network manager in netState, which is looked up at
// each call and must exist by then. The link keeps no state of its own. Chat, name and empire
// requests go to free functions that take the manager, while sendToServer uses networkLink and
// works on a client only.
class NetConsoleLink : public ConsoleNetwork {
public:
    bool isServer() const override { return netState.networkManager->server; }
    bool isClient() const override { return netState.networkManager->client; }
    bool connectToServer(const std::string& host, unsigned short port) override
    {
        return netState.networkManager->connectToServer(host, port);
    }
    bool hostGame(unsigned short port) override { return netState.networkManager->hostGame(port); }
    void shutdown() override { netState.networkManager->shutdown(); }
    // The leading colons select the free function; the bare name would find this method, which
    // does not take a manager.
    void sendLocalChat(const std::wstring& text) override { ::sendLocalChat(*netState.networkManager, text); }
    void setPlayerName(const std::wstring& name) override { ::setPlayerName(*netState.networkManager, name); }
    void requestPlayEmpire(empire& wanted) override { ::requestPlayEmpire(*netState.networkManager, wanted); }
    void listPlayers() override { netState.networkManager->listPlayers(); }
    void kickAndTempBan(unsigned player) override { netState.networkManager->kickAndTempBan(player); }
    void kickAndBan(unsigned player) override { netState.networkManager->kickAndBan(player); }
    void sendToServer(BitStream& message) override
    {
        // On any side that is not a client the message is dropped without a report.
        if (isClient())
            networkLink->send(message, MessageReliability::reliableOrdered, 0);
    }
};

} // namespace

void installConsoleNetworkLink()
{
    // Static, so the pointer given to install stays valid after this function returns.
    static NetConsoleLink link;
    consoleNetwork.install(&link);
}
