// What the script utility functions ask of the network subsystem.
#pragma once

// Installs the network side of the script utility functions. Part of the library's registration.
void installNetScriptServices();
