// The network subsystem's service to the application shell.
#pragma once

// Makes the shell's network service this library's (the library's registration).
void registerNetworkWithShell();
