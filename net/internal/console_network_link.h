// The console's network commands' view of the network manager.
#pragma once

// Registration: installs the link.
void installConsoleNetworkLink();
