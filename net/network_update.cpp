// The network manager's update: the receive loop that hands every message to its row of the message table, the
// all-players-loaded gate, and a host's periodic work (the 84 ms cycle and the removal of ended connections).
#include "net/NetworkManager.h"

#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/ITimer.h>

#include <iterator>

#include "app/app_state.h"
#include "app/game_speed.h"
#include "app/test_game_hooks.h"
#include "empire/empire.h"
#include "empire/empire_network.h"
#include "foundation/bit_stream.h"
#include "net/internal/session_messages.h"

namespace {

// The notices of the peer layer come as one-byte packets below the game's first message id.
constexpr uint8_t firstGameMessage = 100;
constexpr uint32_t cycleMs = 84;
constexpr uint8_t clockChannel = 5, namesChannel = 6;

thread_local NetworkManager* handlingManager = nullptr;

} // namespace

// The manager's own tests run without a device.
uint32_t NetworkManager::realTime()
{
    return appState.engineDevice ? appState.engineDevice->getTimer()->getRealTime()
                                 : uint32_t(NetPeer::steadyMilliseconds());
}

void NetworkManager::update()
{
    runGate();
    updateDiscovery(realTime());
    if (!peer->isActive()) {
        sendObjectChecks(); // lets the queue go
        return;
    }
    peer->update();
    receiveAll();
    sendObjectChecks();
    if (!server || !peer->isActive())
        return;
    runCycle(realTime(), appState.gameStarted.load(std::memory_order_acquire));
}

void NetworkManager::receiveAll()
{
    ReceivedPacket packet;
    while (peer->isActive() && peer->receive(packet))
        if (!packet.data.empty())
            handle(packet);
}

void NetworkManager::handle(const ReceivedPacket& packet)
{
    if (packet.data[0] < firstGameMessage) {
        handleNotice(packet);
        return;
    }
    // A host takes messages from its players only; a client from its server only (its one connection).
    empire* sender = nullptr;
    MessageSide side;
    if (server) {
        const NetworkPlayer* player = findPlayer(packet.guid);
        if (!player)
            return;
        sender = player->empire;
        side = MessageSide::host;
    } else if (client && connected) {
        side = MessageSide::client;
    } else {
        return;
    }
    BitStream in(packet.data.data(), packet.data.size(), false);
    handlingSender = packet.guid;
    handlingManager = this;
    dispatchNetworkMessage(in, side, sender);
    handlingManager = nullptr;
    handlingSender = unassignedGuid;
}

NetworkManager* NetworkManager::dispatching() { return handlingManager; }

void NetworkManager::runGate()
{
    if (allPlayersLoaded || !appState.gameStarted.load(std::memory_order_acquire))
        return;
    bool everyoneLoaded = true;
    {
        std::lock_guard hold(playersLock);
        for (const auto& entry : players)
            if (entry.second.empire && !entry.second.ready)
                everyoneLoaded = false;
    }
    allPlayersLoaded = everyoneLoaded;
    // Only a host holds its clock for its players. A single-player game and a client keep the clock the frame loop
    // started (a loaded game's own speed; a client's follows its server), as does the held-speed test hook.
    if (!server || heldGameSpeedForTest() >= 0)
        return;
    setGameSpeed(everyoneLoaded ? 1.0 : 0.0);
}

void NetworkManager::runCycle(uint32_t now, bool galaxyLoaded)
{
    if (!galaxyLoaded || !isDue(now, nextSyncTime) || playerCount() == 0) {
        pruneEndedConnections();
        return;
    }
    nextSyncTime = now + cycleMs;
    if (syncPhase == 0) {
        sendCyclePhaseZero();
        syncPhase = 1;
    } else {
        // Phases 1 and 2 carry the motion of every other system.
        sendMotionPhase(syncPhase, now);
        syncPhase = syncPhase == 1 ? 2 : 0;
    }
}

// Only this thread adds or erases records, so it walks the map without the lock (others only read it) and takes the
// lock for each erasure.
void NetworkManager::sendCyclePhaseZero()
{
    BitStream& out = scratchBitStream();
    for (auto at = players.begin(); at != players.end();) {
        const auto next = std::next(at);
        const PeerGuid guid = at->first;
        const NetworkPlayer& player = at->second;
        if (!peer->isConnected(guid)) {
            removePlayer(at, false);
        } else if (player.ready) {
            writeTimeSync(out, false);
            send(out, guid, clockChannel, MessageReliability::unreliableSequenced);
            if (playersChanged) {
                writePlayerNames(out);
                send(out, guid, namesChannel, MessageReliability::reliable);
            }
            if (player.empire)
                sendPlayerEmpireUpdate(*player.empire);
        }
        at = next;
    }
    playersChanged = false;
}

void NetworkManager::pruneEndedConnections()
{
    for (auto at = players.begin(); at != players.end();) {
        const auto next = std::next(at);
        if (!peer->isConnected(at->first))
            removePlayer(at, false);
        at = next;
    }
}
