// The net library's registration.
#include "net/net_library.h"

#include "net/internal/command_transport.h"
#include "net/internal/console_network_link.h"
#include "net/internal/net_script_services.h"
#include "net/internal/shell_network.h"
#include "net/internal/universe_network_link.h"

void registerNetLibrary()
{
    registerNetworkWithShell();
    installNetScriptServices();
    installUniverseNetworkLink();
    installConsoleNetworkLink();
    installCommandTransport();
}
