// What empires send over the network: the network library installs its sender in its registration.
#pragma once

#include "foundation/upward_link.h"

class BitStream;

// The default sends nothing (a game without network).
class EmpireNetwork {
public:
    virtual ~EmpireNetwork() = default;
    // A message built in the calling thread's scratch stream, to the server: reliable and ordered on `channel`.
    // Only a network client sends this way.
    virtual void sendToServer(BitStream& message, int channel) {}
};
extern UpwardLink<EmpireNetwork> empireNetwork;
