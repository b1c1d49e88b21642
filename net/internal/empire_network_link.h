// What empires send a host's players.
#pragma once

// Installs the network library's sender (the library's registration).
void installEmpireNetworkLink();
