// The net library's registration.
#include "net/net_library.h"

#include <memory>

#include "net/NetworkManager.h"
#include "net/internal/COnlineExplorer.h"
#include "net/internal/chat.h"
#include "net/internal/galaxy_transfer.h"
#include "net/internal/lobby_link.h"
#include "net/internal/player_empires.h"
#include "net/internal/command_transport.h"
#include "net/internal/console_network_link.h"
#include "net/internal/empire_network_link.h"
#include "net/internal/net_script_services.h"
#include "net/internal/object_motion.h"
#include "net/internal/object_check.h"
#include "net/internal/server_discovery.h"
#include "net/internal/session_messages.h"
#include "net/internal/shell_network.h"
#include "net/internal/universe_network_link.h"
#include "net/net_state.h"

// Wires the net library into the program: it makes sure a network manager exists in netState, then
// has the library's parts register their messages, and last installs the links that join the
// network to other libraries. No traffic is handled here; the lobby's registration, for one, only
// enters a reader function for each message id and side.
void registerNetLibrary()
{
    // An existing manager is kept, so a repeated call does not destroy one that others may hold a
    // pointer to.
    if (!netState.networkManager)
        netState.networkManager = std::make_unique<NetworkManager>();
    registerChatMessages();
    registerSessionMessages();
    registerGalaxyTransferMessages();
    registerPlayerEmpireMessages();
    registerLobbyMessages();
    registerMotionMessages();
    registerObjectCheckMessages();
    registerServerDiscoveryMessages();
    registerNetworkWithShell();
    installNetScriptServices();
    installUniverseNetworkLink();
    installConsoleNetworkLink();
    installCommandTransport();
    installEmpireNetworkLink();
    installOnlineExplorer();
}
