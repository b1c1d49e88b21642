// The network subsystem's entries of the script utility services. There is no chat log and no switching of the
// played empire over the network yet, so the chat functions and playAsEmpire/playAsSpectator do nothing.
#include "net/net_script_services.h"

#include "net/NetworkManager.h"
#include "script/utility_services.h"

namespace {

bool hostsNetworkGame()
{
    return networkManager && networkManager->server;
}

}

void installNetScriptServices()
{
    utilityServices.hostsNetworkGame = hostsNetworkGame;
}
