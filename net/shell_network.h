// The network subsystem's service to the application shell.
#pragma once

// Makes the shell's network service this library's; call before start-up.
void registerNetworkWithShell();
