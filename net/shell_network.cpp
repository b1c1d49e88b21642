// The shell's network service: the network update each frame, the IRC window, the empire a host's player plays,
// whether this game is a client's, and leaving the network game when a session ends.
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
    void update() override { netState.networkManager->update(); }
    void deleteIrcWindow() override
    {
        delete netState.ircWindow;
        netState.ircWindow = nullptr;
    }
    void shutdownNetworkManager() override { netState.networkManager->shutdown(); }
    void adoptPlayerEmpire() override
    {
        NetworkManager& manager = *netState.networkManager;
        if (!manager.server)
            return;
        empire* player = getPlayerEmpire();
        manager.localPlayer.empire = player;
        if (player)
            player->setPlayerName(manager.localPlayer.name);
    }
    bool isClientGame() const override { return netState.networkManager->client; }
};

ShellNetwork service;

}

void registerNetworkWithShell()
{
    shellNetwork.install(&service);
}
