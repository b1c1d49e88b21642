// What universe objects tell the network.
#pragma once

// Installs the network library's answers (the library's registration).
void installUniverseNetworkLink();
