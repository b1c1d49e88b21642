// Who plays which empire, and the players' names.
#include "net/internal/player_empires.h"

#include <string_view>

#include "app/game_settings.h"
#include "app/main_thread_queue.h"
#include "app/network_messages.h"
#include "empire/empire.h"
#include "empire/build_priorities.h"
#include "empire/empire_design_link.h"
#include "empire/empire_registry.h"
#include "empire/fleet_link.h"
#include "empire/empire_wire.h"
#include "empire/session_records.h"
#include "foundation/bit_stream.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/tokenizer.h"
#include "foundation/wire_encodings.h"
#include "menus/lobby_network.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"

namespace {

// Messages in both directions agree on which player holds which empire and under what name. A
// client asks with requestPlayEmpire; on the host readEmpireChoice checks the wish and
// assignPlayerEmpire carries it out, sending back the empire's state, designs, build list names
// and fleets, which readEmpireAnnouncement and readBuildListName take in on the client. Names go
// from setPlayerName to readPlayerName, where the host decides. The handlers run only after
// registerPlayerEmpireMessages has entered them, and the senders share one scratch stream, which
// they reset before writing a message of their own.
constexpr uint8_t playerNameMessage = 114;
constexpr uint8_t playerEmpireMessage = 119;
constexpr uint8_t designMessage = 127;
constexpr uint8_t buildListMessage = 128;
constexpr uint8_t nameChannel = 100;
constexpr uint8_t empireChannel = 10;
constexpr uint8_t choiceChannel = 0;
constexpr unsigned longestSentName = 100;

// The space at the end lets blanks stand inside a name. '#' is absent, and it is the character
// that opens colour codes in chat lines such as "#c:red#".
constexpr std::wstring_view nameCharacters =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_[]@!$%^&*() ";

// The setting is a float used as a switch: 1 allows spectators, while 0 and even 0.5 do not.
bool spectatorsAllowed() { return getGameSetting(L"SV_ALLOW_SPECTATORS", 1.f) > 0.5f; }

// True when another player than `asking` plays the empire.
bool playedByAnother(NetworkManager& manager, const NetworkPlayer& asking, const empire& wanted)
{
    // unassignedGuid means that no connection holds the empire. The asking player's own guid does
    // not count as another.
    const PeerGuid owner = manager.findPlayerConnection(&wanted);
    return owner != unassignedGuid && owner != asking.guid;
}

// The host: a player asks for an empire. A player with one keeps it; a valid empire nobody plays is given.
bool readEmpireChoice(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    NetworkPlayer* player = manager ? manager->findPlayer(manager->currentSender()) : nullptr;
    uint8_t id = 0;
    // Spectating fills player->empire too, so a spectator who asks again is turned away here like
    // a player with an empire.
    if (!player || player->empire || !in.ReadBits(id, 8))
        return false;
    // With spectators disallowed, this id falls through to the ordinary lookup and must pass the
    // same checks as any other.
    if (id == spectatorEmpireId && spectatorsAllowed()) {
        sendChat(*manager, markupEscaped(player->name) + translate(L"#MM_Spectating"), unassignedGuid);
        player->empire = &spectatorEmpire();
        manager->playersChanged = true;
        return true;
    }
    empire* wanted = getEmpireByID(id);
    if (!isListedValidEmpire(wanted) || wanted->isReserved() || playedByAnother(*manager, *player, *wanted))
        return false;
    assignPlayerEmpire(*manager, *player, *wanted);
    return true;
}

// A client: the host names the empire this player plays, with its state.
bool readEmpireAnnouncement(BitStream& in, empire*)
{
    empire* played = nullptr;
    // The spectator empire is let through by its address, as an alternative to being listed. The
    // checks come before any change, so a refused message leaves the local player as it was.
    if (!readEmpireRef(in, played) || !played || (!isListedEmpire(played) && played != &spectatorEmpire()))
        return false;
    if (NetworkManager* manager = NetworkManager::dispatching())
        manager->localPlayer.empire = played;
    setPlayerEmpire(played);
    setActiveEmpire(played);
    // The state follows the empire reference in the same stream, in the order assignPlayerEmpire
    // writes them.
    readPlayerEmpireState(in, *played);
    return true;
}

// A client: a build list of its empire, by name; its rules stay the host's.
bool readBuildListName(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    empire* own = manager ? manager->localPlayer.empire : nullptr;
    std::wstring name;
    if (!isListedValidEmpire(own) || !readWideString(in, name) || name.empty())
        return false;
    // Only the name travels, so the client's list starts out empty.
    if (build_priorities* list = buildListReader->makeEmpty())
        own->setBuildList(name, list);
    return true;
}

// The host: a player takes another name, or is told that it may not.
bool readPlayerName(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    NetworkPlayer* player = manager ? manager->findPlayer(manager->currentSender()) : nullptr;
    std::wstring asked;
    if (!player || !readWideString(in, asked))
        return false;
    const std::wstring name = acceptedPlayerName(asked);
    // A refused name is answered to its sender alone and still returns true, because the message
    // itself was readable. False is kept for an unknown sender or unreadable text.
    if (name.empty()) {
        BitStream& out = scratchBitStream();
        writeChat(out, L"#c:red#Server#c#: Your name has been rejected");
        manager->send(out, manager->currentSender(), nameChannel, MessageReliability::reliable);
        return true;
    }
    // Built before the assignment below; afterwards the old name would be gone and the line would
    // show the new one twice.
    const std::wstring line = markupEscaped(player->name) + translate(L"#MM_NowNamed") + markupEscaped(name);
    player->name = name;
    if (isMainThread()) // the lobby is the main thread's
        renameLobbyPlayer(player->id, name);
    if (player->empire && player->empire->isValid())
        player->empire->setPlayerName(name);
    // The line goes in as an argument, not as the format, since '%' is allowed in names.
    logPrint("%ls\n", line.c_str());
    sendChat(*manager, line, unassignedGuid);
    manager->playersChanged = true;
    return true;
}

} // namespace

// Returns the trimmed name, or an empty string for a refusal: "  Ann  " gives "Ann", "Ann#1" gives
// "". The two reserved names are compared exactly, so "server" passes.
std::wstring acceptedPlayerName(const std::wstring& asked)
{
    std::wstring name(trimBlanks(asked));
    if (name.empty() || name == L"Server" || name == L"You")
        return {};
    if (name.find_first_not_of(nameCharacters) != std::wstring::npos)
        return {};
    return name;
}

// Checks nothing itself: the caller must have made sure that the empire is valid and free and that
// the player has none, as readEmpireChoice does.
void assignPlayerEmpire(NetworkManager& manager, NetworkPlayer& player, empire& played)
{
    played.playerControlled.store(true);
    played.callRegisterEmpireData();
    played.setPlayerName(player.name);
    player.empire = &played;
    manager.playersChanged = true;
    BitStream& out = scratchBitStream();
    // The scratch stream may still hold an earlier message, so it is emptied before the message
    // number is written.
    out.Reset();
    out.WriteBits(playerEmpireMessage, 8);
    writeEmpireRef(out, &played);
    writePlayerEmpireState(out, played);
    manager.send(out, player.guid, empireChannel, MessageReliability::reliableOrdered);
    sendChat(manager, markupEscaped(player.name) + translate(L"#MM_PlayingAs") + markupEscaped(played.name) + L".", unassignedGuid);
    const NetworkMessageRow* designs = findNetworkMessage(designMessage, MessageSide::client);
    // Channel 0 stands in when no client-side row is registered for the design message.
    const uint8_t designChannel = designs ? designs->channel : 0;
    empireDesigns->sendOwnDesigns(played, out, [&](BitStream& message) {
        manager.send(message, player.guid, designChannel, MessageReliability::reliable);
    });
    for (unsigned i = 0, n = played.getBuildListCount(); i < n; ++i) {
        out.Reset();
        out.WriteBits(buildListMessage, 8);
        writeWideString(out, played.getBuildListName(i), 255);
        manager.send(out, player.guid, 0, MessageReliability::reliable);
    }
    // The empire's fleets: each sends its whole state to its owner's player, who knows the fleet from then on.
    for (unsigned i = 0, n = played.getFleetCount(); i < n; ++i)
        if (FleetAI* fleet = played.getFleet(i))
            fleetLink->announce(fleet);
}

// Changes nothing locally. The empire counts as played only once the host's announcement arrives;
// a refusal by readEmpireChoice sends no answer.
void requestPlayEmpire(NetworkManager& manager, const empire& wanted)
{
    if (!manager.client || !manager.connected)
        return;
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(playerEmpireMessage, 8);
    writeEmpireRef(out, &wanted);
    manager.send(out, unassignedGuid, choiceChannel, MessageReliability::reliableOrdered);
}

// The name is stored locally without a check; acceptedPlayerName is applied when the host reads
// the message.
void setPlayerName(NetworkManager& manager, const std::wstring& name)
{
    manager.localPlayer.name = name;
    if (manager.server)
        renameLobbyPlayer(manager.localPlayer.id, name);
    if (!manager.client)
        return;
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(playerNameMessage, 8);
    // A name of 130 characters is sent as its first 100, while localPlayer.name keeps all 130.
    writeWideString(out, std::wstring_view(name).substr(0, longestSentName), longestSentName);
    manager.send(out, unassignedGuid, nameChannel, MessageReliability::reliable);
}

void registerPlayerEmpireMessages()
{
    using R = MessageReliability;
    // The same number is registered once for each side: on the host it is a player's wish on
    // channel 0, on a client the host's announcement on channel 10. The side picks the handler, so
    // the two payloads may differ.
    registerNetworkMessage({playerEmpireMessage, MessageSide::host, "ID_PLAYER_EMPIRE", "net", R::reliableOrdered,
                            choiceChannel, MessagePriority::medium, MessageSender::anyPlayer, readEmpireChoice});
    registerNetworkMessage({playerEmpireMessage, MessageSide::client, "ID_PLAYER_EMPIRE", "net", R::reliableOrdered,
                            empireChannel, MessagePriority::medium, MessageSender::host, readEmpireAnnouncement});
    registerNetworkMessage({buildListMessage, MessageSide::client, "ID_BUILD_LIST", "net", R::reliable, 0,
                            MessagePriority::medium, MessageSender::host, readBuildListName});
    registerNetworkMessage({playerNameMessage, MessageSide::host, "ID_PLAYER_NAME", "net", R::reliable, nameChannel,
                            MessagePriority::low, MessageSender::anyPlayer, readPlayerName});
}
