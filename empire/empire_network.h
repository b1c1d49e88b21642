// What empires send over the network: the network library installs its sender at start-up.
#pragma once

class BitStream;

// Until a network library installs one, nothing is sent (a game without network).
class EmpireNetwork {
public:
    virtual ~EmpireNetwork() = default;
    // A message built in the calling thread's scratch stream, to the server: reliable and ordered on `channel`.
    // Only a network client sends this way.
    virtual void sendToServer(BitStream& message, int channel) {}
};

// The installed sender, or the default. Never null.
EmpireNetwork& empireNetwork();
// Null restores the default. The caller keeps ownership; set at start-up or while no game runs.
void installEmpireNetwork(EmpireNetwork* sender);
