// What shutdown asks of the network subsystem.
#pragma once
#include "foundation/upward_link.h"

class IShellNetwork {
public:
    virtual ~IShellNetwork() = default;
    // Deletes the IRC chat window when it exists.
    virtual void deleteIrcWindow() = 0;
    // Shuts the network manager down and deletes it when one exists.
    virtual void shutdownNetworkManager() = 0;
    // A new game's empires exist: when this process hosts a network game, its player plays the player empire,
    // which takes the local nickname as its player's name.
    virtual void adoptPlayerEmpire() {}
};

// Installed by the net library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellNetwork> shellNetwork;
