// The network subsystem's side of the script utility functions. There is no chat log and no switching of the
// played empire over the network yet, so the chat functions and playAsEmpire/playAsSpectator do nothing.
#include "net/internal/net_script_services.h"

#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "script/script_links.h"

namespace {

class NetScriptLink : public ScriptNetworkLink {
public:
    bool hostsNetworkGame() const override { return netState.networkManager && netState.networkManager->server; }
};

} // namespace

void installNetScriptServices()
{
    static NetScriptLink link;
    scriptNetworkLink.install(&link);
}
