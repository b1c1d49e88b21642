// The network statistics table of the game session's "Network Profiling" window.
#pragma once

namespace irr {
namespace gui {
class IGUITable;
}
}

class NetworkManager;

// Nothing without a connection. Otherwise the figures of connection 0 (a client's server, a host's first player):
// an empty table first gets its nine rows with their names in the first column, then every call sets the second
// column ("n/a" for a limit ENet does not apply). Main thread, every frame while the window shows: it allocates
// nothing of its own.
void fillStatsTable(NetworkManager& manager, irr::gui::IGUITable* table);
