// The shell's network service: the IRC window, the empire a host's player plays, whether this game is a client's,
// and the network manager at shutdown.
#include "net/internal/shell_network.h"

#include "app/IShellNetwork.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "net/internal/IRCWindow.h"
#include "net/NetworkManager.h"

namespace {

class ShellNetwork : public IShellNetwork {
public:
    void deleteIrcWindow() override
    {
        delete ircWindow;
        ircWindow = nullptr;
    }
    void shutdownNetworkManager() override
    {
        if (!networkManager)
            return;
        networkManager->shutdown();
        delete networkManager;
        networkManager = nullptr;
    }
    void adoptPlayerEmpire() override
    {
        if (!networkManager || !networkManager->server)
            return;
        empire* player = getPlayerEmpire();
        networkManager->playedEmpire = player;
        if (player)
            player->setPlayerName(networkManager->nickname);
    }
    bool isClientGame() const override { return networkManager && networkManager->client; }
};

ShellNetwork service;

}

void registerNetworkWithShell()
{
    shellNetwork.install(&service);
}
