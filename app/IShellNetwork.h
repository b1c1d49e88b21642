// What the shell asks of the network subsystem: each frame, at shutdown, when a game starts and before it saves.
#pragma once
#include "foundation/upward_link.h"

class IShellNetwork {
public:
    virtual ~IShellNetwork() = default;
    // Each pass of the session's frame loop and of the main menu's (main thread): connection events and messages
    // arrive, a host's periodic work runs.
    virtual void update() {}
    // Deletes the IRC chat window when it exists.
    virtual void deleteIrcWindow() = 0;
    // Leaves any network game (the manager itself lives until the program ends).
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
