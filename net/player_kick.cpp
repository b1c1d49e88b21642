// The host's hand on its players: kicking with a ban for a while or for good, and the console's list of players.
#include "net/NetworkManager.h"

#include <algorithm>

#include "app/main_thread_queue.h"
#include "controls/console.h"
#include "empire/empire.h"
#include "foundation/log.h"
#include "menus/lobby_network.h"
#include "net/internal/chat.h"
#include "net/internal/galaxy_transfer.h"

void NetworkManager::kickAndTempBan(uint32_t playerId) { kick(playerId, false); }

void NetworkManager::kickAndBan(uint32_t playerId) { kick(playerId, true); }

void NetworkManager::kick(uint32_t playerId, bool forGood)
{
    // Only this thread changes the map, so the search needs no lock; the erase below takes it for the readers.
    const auto at = std::find_if(players.begin(), players.end(),
                                 [playerId](const auto& entry) { return entry.second.id == playerId; });
    if (at == players.end())
        return;
    const PeerGuid guid = at->first;
    NetworkPlayer& player = at->second;
    // The ban comes first: the closed peer may try again at once, and must find itself refused.
    peer->addToBanList(player.address.ipText(), forGood ? 0 : tempBanMs);
    peer->close(guid, CloseReason::kicked);
    if (forGood)
        logPrint("%ls has been kicked and banned\n", player.name.c_str());
    else
        logPrint("%ls has been kicked (and banned for 60 seconds)\n", player.name.c_str());
    sendChat(*this, markupEscaped(player.name) + (forGood ? L" has been kicked and banned" : L" has been kicked"),
             unassignedGuid);
    handBackEmpire(player); // as when a player leaves
    transfers->cancel(guid); // a galaxy on its way to the player stops with it
    if (isMainThread())
        removeLobbyPlayer(player.id);
    {
        std::lock_guard hold(playersLock);
        players.erase(at);
    }
    playersChanged = true;
}

void NetworkManager::listPlayers()
{
    if (!server) {
        consolePrint(L"Ping: " + std::to_wstring(peer->statistics(peer->firstConnection()).pingMs) + L"ms");
        return;
    }
    for (const auto& [guid, player] : players) {
        std::wstring line = std::to_wstring(player.id) + L": " + player.name + L" (" +
                            std::to_wstring(peer->statistics(guid).pingMs);
        line += player.empire ? L"ms) as " + player.empire->name : std::wstring(L"ms) (spectating)");
        consolePrint(line);
    }
}
