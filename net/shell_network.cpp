// The shell's network service: the network update each frame, the IRC window, the empire a host's player plays,
// whether this game is a client's, and leaving the network game when a session ends.
#include "net/internal/shell_network.h"

#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/ITimer.h>

#include <algorithm>
#include <stdexcept>

#include "app/IShellNetwork.h"
#include "app/app_state.h"
#include "controls/online_explorer.h"
#include "foundation/bit_stream.h"
#include "net/internal/lobby_link.h"
#include "net/internal/player_empires.h"
#include "net/internal/server_discovery.h"
#include "net/internal/stats_table.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/session_records.h"
#include "net/internal/IRCWindow.h"
#include "net/internal/irc_session.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"

namespace {

// Carries the application shell's requests to the network manager, the IRC window and the lobby,
// so that the shell depends only on an interface. The object holds no state of its own: each call
// goes to the shared netState or to a free function. Calls that belong to a host return without
// effect on a client, while the two messages to the server throw when there is no client
// connection. The order inside hostFromMenu and sendGalaxyLoaded matters, because later steps rely
// on what earlier ones set or sent.
class ShellNetwork : public IShellNetwork {
public:
    void update() override
    {
        netState.networkManager->update();
        if (netState.ircWindow)
            netState.ircWindow->update();
    }
    void deleteOnlineExplorer() override { onlineExplorer->deleteInstance(); }
    void deleteIrcWindow() override { closeIRC(); }
    void openIrcWindow() override { openIRC(); }
    bool hasIrcWindow() const override { return hasIRC(); }
    void setIrcNickname(const std::string& nick) override { startIrcSession().setNickname(nick); }
    void unskinIrcWindow() override { IRCWindow::unskin(); }
    void applyIrcWindowSkin() override { IRCWindow::applySkin(); }
    void bindIrcWindowCallbacks() override { IRCWindow::bindCallbacks(); }
    // The leading colons pick the free function; without them the method would call itself without
    // end. The other forwarding methods that share a name with a free function need them too.
    void endIrcSession() override { ::endIrcSession(); }
    void shutdownNetworkManager() override { netState.networkManager->shutdown(); }
    void adoptPlayerEmpire() override
    {
        NetworkManager& manager = *netState.networkManager;
        if (!manager.server)
            return;
        empire* player = getPlayerEmpire();
        // Stored even when there is no player empire, so the manager does not keep pointing at an
        // earlier one; only the naming needs an empire.
        manager.localPlayer.empire = player;
        if (player)
            player->setPlayerName(manager.localPlayer.name);
    }
    bool isClientGame() const override { return netState.networkManager->client; }

    bool connected() const override { return netState.networkManager->connected; }
    bool joinFailed() const override { return netState.networkManager->joinFailed; }
    bool hostFromMenu(unsigned short port, unsigned maxPlayers, const std::wstring& serverName,
                      const std::wstring& playerName, bool listed) override
    {
        NetworkManager& manager = *netState.networkManager;
        // Capped before the cast to a byte: 300 becomes 255, where the cast alone would make it
        // 44.
        manager.maxPlayers = uint8_t(std::min(maxPlayers, 255u));
        // An empty name leaves the server name the manager already has.
        if (!serverName.empty())
            manager.serverName = serverName;
        ::setPlayerName(manager, playerName);
        manager.port = port;
        manager.listedOnMaster = listed;
        // The first announcement is started directly below, so the schedule's next one is put a
        // full interval away; otherwise updateDiscovery could find one due at once.
        if (listed)
            manager.nextMasterAnnounce = NetworkManager::realTime() + masterAnnounceMs;
        // Hosting comes before the announcement, because connectToMasterServer shuts down a
        // manager that is not yet a server and opens the default port instead. The result speaks
        // for the hosting alone: a master server that cannot be reached does not make it false.
        const bool hosting = manager.hostGame(port);
        if (listed)
            manager.connectToMasterServer(true);
        return hosting;
    }
    bool connectToMasterServer(bool asHost) override
    {
        return netState.networkManager->connectToMasterServer(asHost);
    }
    void pingLan() override { netState.networkManager->pingLan(); }
    unsigned localPlayerId() const override { return netState.networkManager->localPlayer.id; }
    std::wstring localPlayerName() const override { return netState.networkManager->localPlayer.name; }
    void syncLobby() override
    {
        ::syncLobby(*netState.networkManager, appState.engineDevice->getTimer()->getRealTime());
    }
    void sendGameStart() override
    {
        NetworkManager& manager = *netState.networkManager;
        if (!manager.server)
            return;
        BitStream& out = scratchBitStream();
        writeGameStart(out);
        manager.send(out, unassignedGuid, 0, MessageReliability::reliable);
        manager.fullAnnounce = true; // the master server learns that the game is under way
    }
    void assignPlayerEmpire(unsigned playerId, empire& played) override
    {
        NetworkManager& manager = *netState.networkManager;
        if (!manager.server)
            return;
        NetworkPlayer* chosen = nullptr;
        // The walk gives out constant players, so the match is looked up again by its connection
        // for one that can be changed. The empire is assigned after the walk, which keeps the
        // player table from changing under it. An id that matches nobody does nothing.
        manager.forEachPlayer([&](PeerGuid guid, const NetworkPlayer& player) {
            if (player.id == playerId)
                chosen = manager.findPlayer(guid);
        });
        if (chosen)
            ::assignPlayerEmpire(manager, *chosen, played);
    }
    bool isHostGame() const override { return netState.networkManager->server; }
    size_t remotePlayerCount() const override { return netState.networkManager->playerCount(); }
    uint64_t objectStatesReceived() const override
    {
        // Relaxed is enough for a figure read alone: no other data is taken to be ready because of
        // its value.
        return netState.networkManager->objectStatesApplied.load(std::memory_order_relaxed);
    }
    void requestGalaxy() override { sendToServerOrThrow(115); }
    // A player who joined a game in progress watches it until it plays an empire: the host learns it here (it
    // refuses the request of a player it has already given an empire, who gets that empire again now).
    void sendGalaxyLoaded() override
    {
        // The news of the loaded galaxy goes first, ahead of any request to play. If there is no
        // connection this throws, and the request below is not made.
        sendToServerOrThrow(121);
        NetworkManager& manager = *netState.networkManager;
        if (manager.localPlayer.empire == &spectatorEmpire())
            ::requestPlayEmpire(manager, spectatorEmpire());
    }
    void stopGalaxyTransfers() override { netState.networkManager->stopGalaxyTransfers(); }
    bool sessionEndKeepsNetwork() const override { return netState.networkManager->sessionEndKeepsNetwork; }
    void fillStatsTable(irr::gui::IGUITable* table) override { ::fillStatsTable(*netState.networkManager, table); }

private:
    // A message of its id alone to the server: the galaxy's request and the news that it arrived.
    static void sendToServerOrThrow(uint8_t id)
    {
        NetworkManager& manager = *netState.networkManager;
        // A host is refused as well, since it is not a client; callers must be ready for the
        // exception.
        if (!manager.connected || !manager.client)
            throw std::runtime_error("Not connected to a server");
        BitStream& out = scratchBitStream();
        out.Reset();
        out.WriteBits(id, 8);
        manager.send(out, unassignedGuid, 0, MessageReliability::reliableOrdered);
    }
};

// The shell is given a pointer to this object, so it lives at namespace scope and lasts as long as
// the process.
ShellNetwork service;

}

void registerNetworkWithShell()
{
    shellNetwork.install(&service);
}
