// The shell's network service: the IRC window and the network manager at shutdown.
#include "net/internal/shell_network.h"

#include "app/IShellNetwork.h"
#include "net/IRCWindow.h"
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
};

ShellNetwork service;

}

void registerNetworkWithShell()
{
    shellNetwork.install(&service);
}
