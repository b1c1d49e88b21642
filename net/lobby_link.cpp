// The lobby's messages in a network game: the host's lobby state to each player every second, the players' updates
// of their own rows, and the game's start (142) that takes every player from the lobby into the game.
#include "net/internal/lobby_link.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/game_settings.h"
#include "app/main_thread_queue.h"
#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/formula.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/wire_encodings.h"
#include "menus/lobby_network.h"
#include "menus/network_menu.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"

namespace {

constexpr uint8_t lobbyMessage = 141;
constexpr uint8_t gameInProgressMessage = 142;
constexpr uint8_t sessionRestartMessage = 145;
constexpr uint8_t lobbyChannel = 0;
constexpr uint32_t stateInterval = 1000; // ms
// A setting's name and value take at least a length byte and a float on the wire.
constexpr size_t leastNamedValueBits = 8 + 32;

void writeNamedValues(BitStream& out, const NamedRegistry<float>& values)
{
    const size_t count = values.size();
    out.Write(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        writeWideString(out, values[i].name, 255);
        out.Write(values[i].value);
    }
}

// Each value read is stored under its name (added when missing). A count beyond the bits left stops at the cut.
bool readNamedValues(BitStream& in, NamedRegistry<float>& values)
{
    uint32_t count = 0;
    if (!in.Read(count))
        return false;
    const size_t possible = in.GetNumberOfUnreadBits() / leastNamedValueBits;
    for (size_t i = 0; i < std::min<size_t>(count, possible); ++i) {
        std::wstring name;
        float value = 0;
        if (!readWideString(in, name) || !in.Read(value))
            return false;
        if (!name.empty())
            values.getOrAdd(name).value = value;
    }
    return count <= possible;
}

bool readLobbyUpdate(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    const NetworkPlayer* player = manager ? manager->findPlayer(manager->currentSender()) : nullptr;
    // The lobby is the main thread's; a session's loading runs the network on a thread of its own.
    if (!player || !isMainThread() || !lobbyOpen())
        return false;
    readLobbyEntryUpdate(player->id, in);
    return true;
}

bool readLobbyStateMessage(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    if (!manager || !isMainThread() || !lobbyOpen())
        return false;
    readLobbyState(in, manager->peerProtocolVersion);
    return true;
}

// A client: the host's game starts, or runs already. The mod, the settings and the constants are the host's; the
// main menu ends with a network game's session, which asks for the galaxy.
bool readGameInProgress(BitStream& in, empire*)
{
    std::string mod;
    if (!readNarrowString(in, mod))
        return false;
    // A name from the network only picks an installed mod; it never becomes a path.
    const ModInfo* installed = findMod(mod);
    if (!installed && !isBaseGameName(mod))
        return false;
    foundationState.activeModName = installed ? installed->folder : std::string(1, '/');
    if (!readNamedValues(in, gameSettings()) || !readNamedValues(in, formulaConstants()))
        return false;
    startJoinedGame();
    return true;
}

// A client: the host starts the session again. The connection stays; the next session asks for the galaxy anew.
bool readSessionRestart(BitStream&, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    if (!manager || !manager->client)
        return false;
    closeLobby();
    if (!appState.galaxyLive.load(std::memory_order_acquire)) {
        startJoinedGame();
        return true;
    }
    manager->sessionEndKeepsNetwork = true;
    appState.currentScreen.store(screenNewGame, std::memory_order_release);
    appState.sessionActive.store(false, std::memory_order_release);
    return true;
}

} // namespace

void writeGameStart(BitStream& out)
{
    out.Reset();
    out.WriteBits(gameInProgressMessage, 8);
    writeNarrowString(out, foundationState.activeModName);
    writeNamedValues(out, gameSettings());
    writeNamedValues(out, formulaConstants());
}

void syncLobby(NetworkManager& manager, uint32_t now)
{
    if (!lobbyOpen() || !manager.connected)
        return;
    showLobbyChat(lastChatId(), getChatLog(chatLogLines));
    if (!manager.server || !isDue(now, manager.nextLobbyStateTime))
        return;
    manager.nextLobbyStateTime = now + stateInterval;
    const auto ping = [&manager](unsigned id) { return manager.playerPing(id); };
    BitStream& out = scratchBitStream();
    manager.forEachPlayer([&](PeerGuid guid, const NetworkPlayer& player) {
        out.Reset();
        writeLobbyState(out, player.id, ping);
        manager.send(out, guid, lobbyChannel, MessageReliability::reliableOrdered);
    });
}

void registerLobbyMessages()
{
    using R = MessageReliability;
    registerNetworkMessage({lobbyMessage, MessageSide::host, "ID_LOBBY_UPDATE", "net", R::reliableOrdered, lobbyChannel,
                            MessagePriority::medium, MessageSender::anyPlayer, readLobbyUpdate});
    registerNetworkMessage({lobbyMessage, MessageSide::client, "ID_LOBBY_UPDATE", "net", R::reliableOrdered,
                            lobbyChannel, MessagePriority::medium, MessageSender::host, readLobbyStateMessage});
    registerNetworkMessage({gameInProgressMessage, MessageSide::client, "ID_GAME_IN_PROGRESS", "net", R::reliable,
                            lobbyChannel, MessagePriority::medium, MessageSender::host, readGameInProgress});
    registerNetworkMessage({sessionRestartMessage, MessageSide::client, "ID_SESSION_RESTART", "net", R::reliable,
                            lobbyChannel, MessagePriority::medium, MessageSender::host, readSessionRestart});
}
