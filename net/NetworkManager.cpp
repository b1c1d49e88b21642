// The network manager's records and sending: the player records and their counters, the lookups, `send`.
#include "net/NetworkManager.h"

#include <atomic>
#include <cstdlib>

#include "foundation/bit_stream.h"
#include "net/internal/galaxy_transfer.h"
#include "net/internal/port_mapping.h"
#include "net/internal/server_discovery.h"
#include "universe/generic_object.h"

namespace {

// Every record made takes the next value of both: the local player's takes the first ones.
std::atomic<uint32_t> playerNumbers{1};
std::atomic<uint32_t> playerIds{50};

} // namespace

NetworkPlayer::NetworkPlayer()
    : name(L"Player " + std::to_wstring(playerNumbers.fetch_add(1))), id(playerIds.fetch_add(1))
{
}

NetworkManager::NetworkManager(NetPeer::Clock clock)
    : peer(std::make_unique<NetPeer>(clock)), masterPeer(std::make_unique<NetPeer>(clock)),
      transfers(std::make_unique<GalaxyTransfers>())
{
    localPlayer.name = L"Unknown";
    // The test hook: end-to-end tests keep their hosts' discovery off the fixed port that other tests' hosts take.
    if (const char* value = std::getenv("QUORVANE_TEST_LAN_PORT"); value && *value)
        lanPort = uint16_t(std::strtoul(value, nullptr, 10));
}

NetworkManager::~NetworkManager() { shutdown(); }

void NetworkManager::send(const BitStream& message, PeerGuid target, uint8_t channel, MessageReliability reliability)
{
    const size_t bytes = (message.GetNumberOfBitsUsed() + 7) / 8;
    if (target == unassignedGuid && server) {
        peer->send(message.GetData(), bytes, reliability, channel, unassignedGuid, true);
        return;
    }
    // A client's message goes to its one connection, the server; with no role there is none and nothing goes.
    if (target == unassignedGuid)
        target = peer->firstConnection();
    if (target != unassignedGuid)
        peer->send(message.GetData(), bytes, reliability, channel, target, false);
}

void NetworkManager::sendToAllExcept(const BitStream& message, PeerGuid excluded, uint8_t channel,
                                     MessageReliability reliability)
{
    if (!server)
        return;
    peer->send(message.GetData(), (message.GetNumberOfBitsUsed() + 7) / 8, reliability, channel, excluded, true);
}

void NetworkManager::sendObjectFlag(const generic_object& object, bool silent)
{
    constexpr uint8_t objectDestroyedMessage = 124, destructionChannel = 9;
    if (!server)
        return;
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(objectDestroyedMessage, 8);
    out.Write(uint32_t(object.getUID()));
    out.WriteBits(silent ? 1u : 0u, 1);
    send(out, unassignedGuid, destructionChannel, MessageReliability::reliableOrdered);
}

NetworkPlayer& NetworkManager::getPlayer(PeerGuid guid)
{
    std::lock_guard hold(playersLock);
    const auto [at, made] = players.try_emplace(guid);
    if (made)
        at->second.guid = guid;
    return at->second;
}

NetworkPlayer* NetworkManager::findPlayer(PeerGuid guid)
{
    std::lock_guard hold(playersLock);
    const auto at = players.find(guid);
    return at == players.end() ? nullptr : &at->second;
}

PeerGuid NetworkManager::findPlayerConnection(const empire* owner)
{
    if (!owner)
        return unassignedGuid;
    std::lock_guard hold(playersLock);
    for (const auto& [guid, player] : players)
        if (player.empire == owner && player.address.assigned())
            return guid;
    return unassignedGuid;
}

size_t NetworkManager::playerCount()
{
    std::lock_guard hold(playersLock);
    return players.size();
}

float NetworkManager::playerPing(uint32_t playerId)
{
    PeerGuid connection = unassignedGuid;
    {
        std::lock_guard hold(playersLock);
        for (const auto& [guid, player] : players)
            if (player.id == playerId)
                connection = guid;
    }
    return connection == unassignedGuid ? -1.f : float(peer->statistics(connection).pingMs);
}
