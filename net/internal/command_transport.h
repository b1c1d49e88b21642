// How players' commands leave a network client.
#pragma once

// Installs the network library's transport (the library's registration).
void installCommandTransport();
