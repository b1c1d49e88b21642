// What the shell asks of the network subsystem: each frame, at shutdown, when a game starts and before it saves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/upward_link.h"

class empire;
namespace irr {
namespace gui {
class IGUITable;
}
}

class IShellNetwork {
public:
    virtual ~IShellNetwork() = default;
    // Each pass of the session's frame loop and of the main menu's (main thread): connection events and messages
    // arrive, a host's periodic work runs.
    virtual void update() {}
    // Deletes the IRC chat window when it exists.
    virtual void deleteIrcWindow() = 0;
    // Deletes the online design explorer when it exists (leaving the main menu, ending a game session); the next
    // use makes a fresh one, logged out. Main thread.
    virtual void deleteOnlineExplorer() {}
    // Leaves any network game (the manager itself lives until the program ends).
    virtual void shutdownNetworkManager() = 0;
    // A new game's empires exist: when this process hosts a network game, its player plays the player empire,
    // which takes the local nickname as its player's name.
    virtual void adoptPlayerEmpire() {}
    // True in a network client's game, which may not save (the host keeps the game). Main thread.
    virtual bool isClientGame() const { return false; }
    // The IRC chat window: opened (replacing an open one) and asked for. Main thread.
    virtual void openIrcWindow() {}
    virtual bool hasIrcWindow() const { return false; }
    // The chat's nickname before the window opens (the multiplayer menu's Open chat). Main thread.
    virtual void setIrcNickname(const std::string& nick) {}
    // An open IRC window lets go of its skin parts before the skin table is cleared, finds them again after a skin
    // was loaded, and binds its element ids again after the callback table was emptied. Main thread.
    virtual void unskinIrcWindow() {}
    virtual void applyIrcWindowSkin() {}
    virtual void bindIrcWindowCallbacks() {}
    // At program exit, after the window was deleted: the chat's session disconnects and its thread is joined.
    virtual void endIrcSession() {}

    // The multiplayer menu and the lobby (main thread, in the main menu).
    // The join's outcome so far: connected to the server, or refused or failed.
    virtual bool connected() const { return false; }
    virtual bool joinFailed() const { return false; }
    // The menu's hosting: the game's player limit (the host counts as one), its name (an empty one keeps the
    // stored name) and the local player's name are stored, then the game is hosted on `port` as the console's host
    // command hosts. `listed`: announced to the master server. Whether the peer is active afterwards.
    virtual bool hostFromMenu(unsigned short port, unsigned maxPlayers, const std::wstring& serverName,
                              const std::wstring& playerName, bool listed)
    {
        return false;
    }
    // The server list (app/server_list.h): asks the master server for its list (`asHost`: announces this host's
    // game instead). False when no attempt could start; a list request then marks the list complete.
    virtual bool connectToMasterServer(bool asHost) { return false; }
    // Asks the local network's hosts for their games; their answers join the list as they come.
    virtual void pingLan() {}
    // The local player's record: its id (the lobby row's player) and name.
    virtual unsigned localPlayerId() const { return 0; }
    virtual std::wstring localPlayerName() const { return {}; }
    // Once per pass of the main menu while the lobby exists: its chat view follows the chat log, and a host sends
    // each player the lobby's state once a second.
    virtual void syncLobby() {}
    // The lobby's Play on a host: every player receives the game's start (mod, game settings, formula constants).
    virtual void sendGameStart() {}
    // The new game's empires exist (host): the player whose record has that id plays the empire.
    virtual void assignPlayerEmpire(unsigned playerId, empire& played) {}
    // True while this process hosts a network game. Main thread.
    virtual bool isHostGame() const { return false; }
    // A host's remote players.
    virtual size_t remotePlayerCount() const { return 0; }
    // A client: how many of the host's object states have reached its replicas so far.
    virtual uint64_t objectStatesReceived() const { return 0; }

    // A joining client's session (main thread).
    // Asks the server for the galaxy; throws std::runtime_error "Not connected to a server" without a connection.
    virtual void requestGalaxy() {}
    // Tells the server that the galaxy has arrived; throws as requestGalaxy.
    virtual void sendGalaxyLoaded() {}
    // A session's teardown begins: every galaxy transfer to a joining player stops and its thread is joined.
    virtual void stopGalaxyTransfers() {}
    // True when the session's teardown must leave the network as it is: the other side ended the network game
    // (the server shut down or was lost), or the host restarts the session.
    virtual bool sessionEndKeepsNetwork() const { return false; }
    // Every frame while the session's network statistics window shows (main thread): the connection's figures
    // into its table. Nothing without a connection.
    virtual void fillStatsTable(irr::gui::IGUITable* table) {}
};

// Installed by the net library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellNetwork> shellNetwork;
