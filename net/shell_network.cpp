// The shell's network service: the IRC window, the empire a host's player plays, whether this game is a client's,
// and the network manager at shutdown.
#include "net/internal/shell_network.h"

#include "app/IShellNetwork.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "net/internal/IRCWindow.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"

namespace {

class ShellNetwork : public IShellNetwork {
public:
    void deleteIrcWindow() override
    {
        delete netState.ircWindow;
        netState.ircWindow = nullptr;
    }
    void shutdownNetworkManager() override
    {
        if (!netState.networkManager)
            return;
        netState.networkManager->shutdown();
        delete netState.networkManager;
        netState.networkManager = nullptr;
    }
    void adoptPlayerEmpire() override
    {
        if (!netState.networkManager || !netState.networkManager->server)
            return;
        empire* player = getPlayerEmpire();
        netState.networkManager->playedEmpire = player;
        if (player)
            player->setPlayerName(netState.networkManager->nickname);
    }
    bool isClientGame() const override { return netState.networkManager && netState.networkManager->client; }
};

ShellNetwork service;

}

void registerNetworkWithShell()
{
    shellNetwork.install(&service);
}
