// Hosting, joining and leaving: the roles, what a host does with a new connection, and what each side shows when a
// connection is refused, fails or ends.
#include "net/NetworkManager.h"

#include <irrlicht/IGUIEnvironment.h>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_settings.h"
#include "app/game_speed.h"
#include "app/main_thread_queue.h"
#include "controls/console.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "menus/lobby_network.h"
#include "net/internal/chat.h"
#include "net/internal/galaxy_transfer.h"
#include "net/internal/lobby_link.h"
#include "net/internal/player_empires.h"
#include "net/internal/port_mapping.h"
#include "net/internal/server_discovery.h"
#include "net/internal/session_messages.h"
#include "render/render_state.h"

namespace {

constexpr uint8_t protocolVersionMessage = 143;
constexpr uint8_t sessionChannel = 0;

// A message box with one OK button that does not hold the rest of the interface.
void showDialog(const wchar_t* caption, const wchar_t* text)
{
    // The network's update runs on a thread of its own while a session loads: the GUI is the main thread's.
    runOnMainThread([caption, text] {
        if (renderState.device.gui)
            renderState.device.gui->addMessageBox(caption, text, false, irr::gui::EMBF_OK);
    });
}

// The connection password: a setting, so that a group can keep strangers out; never logged.
const std::string& connectionPassword() { return configSettings.sConnectionPassword; }

} // namespace

void NetworkManager::openServer(uint16_t wanted)
{
    if (wanted == masterServerPort || wanted == lanDiscoveryPort) {
        logError("%u is unavailable for servers, hosting on default port\n", unsigned(wanted));
        wanted = defaultGamePort;
    }
    port = wanted;
    // The host counts as one player: the peer admits the others up to the limit and refuses the rest as full.
    const unsigned remote = maxPlayers > 1 ? maxPlayers - 1u : 0u;
    if (!peer->startHost(port, remote + 1))
        return;
    server = true;
    connected = true;
    peer->setMaximumIncomingConnections(remote);
    peer->setIncomingPassword(connectionPassword());
    openLanListener();
}

bool NetworkManager::hostGame(uint16_t wanted)
{
    const uint16_t chosen = wanted == 0 ? port : wanted;
    if (peer->isActive() && !server) {
        shutdown();
        openServer(chosen);
    } else if (!peer->isActive()) {
        openServer(chosen);
    }
    fullAnnounce = true;
    allPlayersLoaded = false;
    sessionEndKeepsNetwork = false;
    if (peer->isActive() && !portMapping)
        portMapping = std::make_unique<PortMapping>(port);
    return peer->isActive();
}

bool NetworkManager::connectToServer(const std::string& host, uint16_t remotePort)
{
    shutdown();
    sessionEndKeepsNetwork = false;
    if (peer->startClient())
        client = true;
    return peer->connect(host, remotePort, connectionPassword());
}

void NetworkManager::shutdown()
{
    {
        std::lock_guard hold(playersLock);
        players.clear();
    }
    if (peer->isActive())
        peer->shutdown(connected ? 250 : 0);
    portMapping.reset(); // removes the mapping and joins its thread
    transfers->stopAll();
    closeDiscovery();
    server = client = joinFailed = connected = false;
}

void NetworkManager::handleNotice(const ReceivedPacket& packet)
{
    const std::string from = packet.address.text();
    switch (packet.data[0]) {
    case noticeNewIncomingConnection:
        onNewIncomingConnection(packet);
        break;
    case noticeConnectionAccepted:
        if (!client)
            break;
        logPrint("Successfully connected to %s\n", from.c_str());
        connected = true;
        break;
    case noticeConnectionAttemptFailed:
        if (!client)
            break;
        logPrint("Could not connect to %s\n", from.c_str());
        showDialog(L"Unable to connect", L"Could not connect to server:\nThe server might have gone down or not have "
                                         L"the appropriate ports forwarded.");
        joinFailed = true;
        connected = false;
        break;
    case noticeNoFreeIncomingConnections:
        if (!client)
            break;
        showDialog(L"Failed to connect", L"Reason: Server has no open slots");
        connected = false;
        joinFailed = true; // the join's wait ends here: the host closed the connection
        client = false;
        break;
    case noticeConnectionBanned:
        logPrint("You have been banned from %s\n", from.c_str());
        showDialog(L"Banned", L"You are banned from the server");
        client = false;
        joinFailed = true;
        break;
    case noticeInvalidPassword:
        consolePrint(L"Bad password");
        showDialog(L"Failed to connect", L"Reason: Bad password");
        client = false;
        joinFailed = true;
        break;
    case noticeDisconnection:
    case noticeConnectionLost:
        onConnectionEnded(packet, packet.data[0] == noticeConnectionLost);
        break;
    default:
        break; // the peer layer sends no other notice
    }
}

void NetworkManager::onNewIncomingConnection(const ReceivedPacket& packet)
{
    const std::string from = packet.address.text();
    if (!server) {
        peer->close(packet.guid, CloseReason::shutdown);
        logPrint("Connection from %s rejected\n", from.c_str());
        playersChanged = true;
        return;
    }
    if (playerCount() + 1 >= maxPlayers) {
        logPrint("Incoming connection from %s rejected: Max players reached", from.c_str());
        peer->close(packet.guid, CloseReason::full);
        playersChanged = true;
        return;
    }
    logPrint("New player connected from %s\n", from.c_str());
    getPlayer(packet.guid).address = packet.address;
    sendChat(*this, translate(L"#MM_NewPlayer"), packet.guid);
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(protocolVersionMessage, 8);
    out.Write(protocolVersion);
    send(out, packet.guid, sessionChannel, MessageReliability::reliable);
    // A lobby takes the player in; a game under way sends it what it needs to load it.
    NetworkPlayer& player = getPlayer(packet.guid);
    if (lobbyOpen() && !lobbyStarted()) {
        addLobbyPlayer(player.id, player.name); // a full lobby leaves the player without a row
    } else {
        writeGameStart(out);
        send(out, packet.guid, sessionChannel, MessageReliability::reliable);
    }
    playersChanged = true;
}

void NetworkManager::onProtocolVersion(uint16_t version, bool read)
{
    if (read && version == protocolVersion) {
        peerProtocolVersion = version;
        return;
    }
    showDialog(L"Incompatible version", L"The server you attempted to join uses an incompatible version of the game.");
    appState.galaxyProgress.store(1.f, std::memory_order_release);
    shutdown();
    joinFailed = true;
    closeLobby();
    // A client's game of that server ends with it.
    if (appState.galaxyLive.load(std::memory_order_acquire))
        appState.sessionActive.store(false, std::memory_order_release);
}

void NetworkManager::onConnectionEnded(const ReceivedPacket& packet, bool lost)
{
    if (server) {
        const auto at = players.find(packet.guid); // only this thread changes the map
        if (at != players.end())
            removePlayer(at, lost);
        return;
    }
    if (!client)
        return;
    if (lost) {
        logPrint("Lost connection to server\n");
        showDialog(L"Lost connection", L"Reason: Connection to server timed out");
    } else {
        logPrint("Server shutting down\n");
        showDialog(L"Lost connection", L"Reason: Server shutting down");
        closeLobby();
        setGameSpeed(0);
    }
    connected = false;
    client = false;
    sessionEndKeepsNetwork = true;
}

void NetworkManager::handBackEmpire(NetworkPlayer& player)
{
    if (empire* played = player.empire; played && played->isValid()) {
        if (getGameSetting(L"SV_AI_TAKEOVER", 1.f) > 0.5f)
            played->playerControlled.store(false);
        played->setPlayerName(L"");
        played->callRegisterEmpireData();
    }
}

void NetworkManager::removePlayer(PlayerMap::iterator at, bool lost)
{
    const PeerGuid guid = at->first;
    NetworkPlayer& player = at->second;
    const std::string from = player.address.text();
    player.address = PeerAddress{};
    handBackEmpire(player);
    if (lost)
        logPrint("Lost connection to client '%ls' from %s\n", player.name.c_str(), from.c_str());
    else
        logPrint("Client '%ls' from %s disconnected\n", player.name.c_str(), from.c_str());
    sendChat(*this, markupEscaped(player.name) + (lost ? L" timed out" : L" disconnected"), guid);
    transfers->cancel(guid);
    if (isMainThread()) // the lobby is the main thread's (a loading session runs the network on its own thread)
        removeLobbyPlayer(player.id);
    {
        std::lock_guard hold(playersLock);
        players.erase(at);
    }
    playersChanged = true;
}

bool NetworkManager::startGalaxyTransfer(PeerGuid player)
{
    if (!findPlayer(player))
        return false;
    return transfers->start(*this, player, maxPlayers);
}

void NetworkManager::onPlayerLoaded(PeerGuid guid)
{
    NetworkPlayer* player = findPlayer(guid);
    if (!player)
        return;
    player->ready = true;
    BitStream& out = scratchBitStream();
    writeTimeSync(out, true);
    send(out, guid, sessionChannel, MessageReliability::reliableOrdered);
    // The empire was given while the player loaded, before its copy of the empires existed: again, now.
    if (player->empire && player->empire->isValid())
        assignPlayerEmpire(*this, *player, *player->empire);
    playersChanged = true;
}

void NetworkManager::stopGalaxyTransfers() { transfers->stopAll(); }

size_t NetworkManager::galaxyTransfersRunning() { return transfers->running(); }

void NetworkManager::onIncompatibleSetup()
{
    showDialog(L"Incompatible version", L"The server you attempted to join uses an incompatible version of the game.");
    appState.galaxyProgress.store(1.f, std::memory_order_release);
    appState.sessionActive.store(false, std::memory_order_release);
}
