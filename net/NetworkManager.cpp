// The network manager's role flags. Hosting and joining come with the network subsystem.
#include "net/NetworkManager.h"

NetworkManager::~NetworkManager()
{
    shutdown();
}

void NetworkManager::shutdown()
{
    server = client = networkGame = false;
}
