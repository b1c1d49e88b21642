// What the shell asks of the network subsystem: at shutdown, when a game starts and before it saves.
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
    // True in a network client's game, which may not save (the host keeps the game). Main thread.
    virtual bool isClientGame() const { return false; }
    // The IRC chat window: opened (replacing an open one), asked for and closed. Nothing until the chat exists.
    virtual void openIrcWindow() {}
    virtual bool hasIrcWindow() const { return false; }
};

// Installed by the net library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellNetwork> shellNetwork;
