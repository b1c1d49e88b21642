// Finding hosted games: the master server (a host's announcements, a player's list request and its chunks) and the
// local network's probes and answers, all feeding the process's server list.
#include "net/internal/server_discovery.h"

#include <algorithm>
#include <cwctype>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/main_thread_queue.h"
#include "app/server_list.h"
#include "foundation/bit_stream.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "foundation/wire_encodings.h"
#include "menus/lobby_network.h"
#include "net/NetworkManager.h"

namespace {

// Finds games to join and lets a host be found, over a separate connection to the master server
// and over the local network. A connection attempt only starts the exchange: the announcement or
// the list request goes out when updateMasterConnection reads the accepted notice. updateDiscovery
// drives it all, answering probes, reading answers, handling the master server's packets and then
// running the host's announcement schedule. Lists and probe answers go through the common message
// dispatcher to the two readers here, which append to serverList.
constexpr uint8_t discoveryChannel = 0;
// A master server's connection attempt gives up sooner than a game's: six tries half a second apart.
constexpr uint32_t masterAttemptMs = 3000;
// A host closes its connection to the master server this long after announcing.
constexpr uint32_t masterLingerMs = 100;
// A master server that is full is asked again this much later than planned.
constexpr uint32_t masterRefusalDelayMs = 5000;

// Where the message being read came from: only the master server's connection may send its list, only the local
// network's socket the answers to a probe. A game's connection is neither.
enum class DiscoverySource { none, masterServer, localNetwork };
// The dispatcher hands a reader only the stream and an empire, so the source travels beside the
// call in these two variables. They are per thread, so a dispatch on one thread does not mark a
// message read on another.
thread_local DiscoverySource readingFrom = DiscoverySource::none;
thread_local uint32_t readingFromIp = 0;

// Lives for one dispatch. The destructor goes back to none and not to an earlier source, so scopes
// must not be nested; the address stays behind, and readers must check the source before using it.
struct SourceScope {
    SourceScope(DiscoverySource source, uint32_t ip)
    {
        readingFrom = source;
        readingFromIp = ip;
    }
    ~SourceScope() { readingFrom = DiscoverySource::none; }
};

// Most significant byte first: 0xC0A80105 becomes 192, 168, 1, 5.
std::array<uint8_t, 4> addressBytes(uint32_t ip)
{
    return {uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)};
}

// Neither nobody's address nor everybody's is a server.
bool listable(const ServerEntry& entry)
{
    const auto& a = entry.address;
    const bool none = a == std::array<uint8_t, 4>{0, 0, 0, 0};
    const bool everyone = a == std::array<uint8_t, 4>{255, 255, 255, 255};
    return !none && !everyone && !entry.name.empty();
}

// A listed name is a row of plain text: a control character shows as a space.
void plainListText(std::wstring& text)
{
    for (wchar_t& c : text)
        if (std::iswcntrl(wint_t(c)))
            c = L' ';
}

// The thread check comes first so that the lobby's state is not asked for on another thread; there
// the answer is simply false.
bool hostsLobby() { return isMainThread() && lobbyOpen() && !lobbyStarted(); }

bool readMasterList(BitStream& in, empire*)
{
    if (readingFrom != DiscoverySource::masterServer)
        return false;
    logInfo("Got server list chunk\n");
    // Entries are added to those already listed, so chunks accumulate. A chunk cut short keeps its
    // complete entries and still counts as read.
    readServerListChunk(in, serverList.entries);
    return true;
}

bool readLanAnswer(BitStream& in, empire*)
{
    if (readingFrom != DiscoverySource::localNetwork)
        return false;
    ServerEntry entry;
    if (!readServerInfo(in, entry))
        return false;
    // The address is the datagram's sender, as the message carries none; the port is the one the
    // host wrote, since the answer comes from the discovery socket and not from the game's.
    entry.address = addressBytes(readingFromIp);
    entry.lan = true;
    if (!listable(entry))
        return false;
    logPrint("Pong from %s|%u\n", dottedAddress(entry.address).c_str(), unsigned(entry.port));
    serverList.entries.push_back(std::move(entry));
    return true;
}

} // namespace

uint16_t masterServerPortFor(int draw)
{
    // The draw loses its two lowest bits before the remainder, so draws 12 to 15 all count as 3.
    // The unsigned cast keeps the remainder from being negative, and the offset stays below
    // masterServerPortCount.
    return uint16_t(masterServerPort + (unsigned(draw) >> 2) % masterServerPortCount);
}

uint32_t nextMasterBackoff(uint32_t backoff)
{
    // The result counts announcement intervals: 0 gives 2, then 4, then 8, until
    // largestMasterBackoff caps it.
    return backoff == 0 ? 2 : std::min(backoff * 2, largestMasterBackoff);
}

void writeServerDescription(BitStream& out, const NetworkManager& manager)
{
    std::wstring name = manager.serverName;
    if (appState.gameStarted.load(std::memory_order_acquire))
        name += L" - " + translate(L"#MM_InProgress");
    writeWideString(out, name, 255);
    const std::string& mod = foundationState.activeModName;
    // An open lobby hides the mod's name: the text is "Lobby" first, then the active mod, and
    // empty for the base game. The reading side stores it as the entry's status.
    writeNarrowString(out, hostsLobby() ? std::string("Lobby") : isBaseGameName(mod) ? std::string() : mod);
    out.Write(manager.port);
}

void writeServerInfo(BitStream& out, NetworkManager& manager)
{
    out.Reset();
    out.WriteBits(serverInfoMessage, 8);
    writeServerDescription(out, manager);
    // The host's own player is not in playerCount, hence the one added. The cap comes before the
    // write because 255 others plus the host make 256, which does not fit in eight bits.
    out.WriteBits(std::min<size_t>(manager.playerCount() + 1, 255), 8);
    out.WriteBits(manager.maxPlayers, 8);
}

bool readServerInfo(BitStream& in, ServerEntry& entry)
{
    // Everything is read into locals first, so a message cut short leaves the caller's entry
    // untouched. The order must match writeServerInfo after its message id.
    std::wstring name;
    std::string status;
    uint16_t port = 0;
    uint8_t players = 0, maxPlayers = 0;
    if (!readWideString(in, name) || !readNarrowString(in, status) || !in.Read(port) || !in.ReadBits(players, 8) ||
        !in.ReadBits(maxPlayers, 8))
        return false;
    plainListText(name);
    entry.name = std::move(name);
    entry.status = std::move(status);
    entry.port = port;
    entry.players = players;
    entry.maxPlayers = maxPlayers;
    return true;
}

void readServerListChunk(BitStream& in, std::vector<ServerEntry>& entries)
{
    // Fields are packed by bits, so the last byte may hold a few unused ones. They start one more
    // round, whose four-byte address read fails and ends the chunk without adding an entry.
    while (in.GetNumberOfUnreadBits() > 0) {
        ServerEntry entry;
        // The address travels with every bit flipped: a byte of 0x3F on the wire is 0xC0, or 192,
        // in the entry.
        uint8_t inverted[4];
        uint8_t wideName = 0;
        std::string narrowName;
        if (!in.Read(inverted, 4) || !in.Read(entry.port) || !in.ReadBits(entry.players, 8) ||
            !in.ReadBits(entry.maxPlayers, 8) || !in.ReadBits(wideName, 1))
            return;
        if (wideName ? !readWideString(in, entry.name) : !readNarrowString(in, narrowName))
            return;
        if (!wideName)
            entry.name = toWide(narrowName); // UTF-8; a stray byte keeps its Latin-1 meaning
        if (!readNarrowString(in, entry.status))
            return;
        for (int i = 0; i < 4; ++i)
            entry.address[size_t(i)] = uint8_t(~inverted[i]);
        plainListText(entry.name);
        // An unlistable entry is dropped only after all its fields are read, so the stream already
        // stands at the next entry.
        if (listable(entry))
            entries.push_back(std::move(entry));
    }
}

// True means that a connection stands or an attempt has begun, not that the master server has
// answered. Each failure of a list request marks the list complete, so that whoever waits for it
// can stop.
bool NetworkManager::connectToMasterServer(bool asHost)
{
    // Announcing needs a running server. A manager that is not one is shut down and opened on the
    // default port, so a host wanting another port must be hosting before this call.
    if (asHost && !server) {
        shutdown();
        openServer(defaultGamePort);
    }
    // The announcing host keeps one endpoint, so that the master server knows it by one address; a list request
    // has its own.
    if (masterPeer->isActive() && masterAsHost != asHost)
        masterPeer->shutdown(0);
    if (!masterPeer->isActive()) {
        if (!masterPeer->startClient()) {
            if (!asHost)
                serverList.complete = true;
            return false;
        }
        masterAsHost = asHost;
    }
    if (masterPeer->hasAnyConnection())
        return true; // connected, or an attempt runs
    const uint16_t masterPort = masterServerPortFor(rand15());
    // After one accepted connection the address that answered is used in place of the configured
    // name. The port is drawn anew for each attempt.
    const std::string host = masterAddress.assigned() ? masterAddress.ipText() : configSettings.sMasterServer;
    if (masterPeer->connect(host, masterPort, "", masterAttemptMs))
        return true;
    if (!asHost)
        serverList.complete = true;
    return false;
}

// The leading bit tells the receiver whether the description follows; the player counts come in
// both forms. It sends to masterConnection, which must be set first.
void NetworkManager::registerWithMaster(bool full)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(masterAnnounceMessage, 8);
    out.WriteBit(full);
    if (full)
        writeServerDescription(out, *this);
    out.WriteBits(std::min<size_t>(playerCount() + 1, 255), 8);
    out.WriteBits(maxPlayers, 8);
    masterPeer->send(out.GetData(), out.GetNumberOfBytesUsed(), MessageReliability::reliableOrdered, discoveryChannel,
                     masterConnection, false);
}

void NetworkManager::requestServerList()
{
    const uint8_t request = masterListMessage;
    masterPeer->send(&request, 1, MessageReliability::reliable, discoveryChannel, masterConnection, false);
}

// Only sends the probe. The answers are collected by later updateDiscovery calls, and the prober
// is kept for further probes.
void NetworkManager::pingLan()
{
    if (!lanProber)
        lanProber = std::make_unique<LanProber>();
    if (!lanProber->probe(configSettings.sLanBroadcast, lanPort))
        logError("No probe of the local network to %s: no socket, or not an IPv4 address\n",
                 configSettings.sLanBroadcast.c_str());
}

void NetworkManager::openLanListener()
{
    if (!lanListener)
        lanListener = std::make_unique<LanListener>();
    if (!lanListener->open(lanPort))
        logError("Port %u of the local network's discovery is taken: this game is not listed on the local network\n",
                 unsigned(lanPort));
}

void NetworkManager::updateDiscovery(uint32_t now)
{
    // The description is built only when a probe waits, sparing the work in the other updates.
    if (lanListener && lanListener->isOpen() && lanListener->probeWaiting()) {
        BitStream& out = scratchBitStream();
        writeServerInfo(out, *this);
        lanListener->serve(out, NetPeer::steadyMilliseconds());
    }
    if (lanProber) {
        uint32_t ip = 0;
        std::vector<uint8_t> bytes;
        while (lanProber->receive(ip, bytes)) {
            SourceScope scope(DiscoverySource::localNetwork, ip);
            BitStream in(bytes.data(), bytes.size(), false);
            // A datagram with any other id is dropped before dispatch, so the local network's
            // socket cannot reach the readers of game messages.
            if (bytes[0] == serverInfoMessage)
                dispatchNetworkMessage(in, MessageSide::client, nullptr);
        }
    }
    if (masterPeer->isActive())
        updateMasterConnection(now);
    // The schedule follows the packet handling, so a connection accepted in this update has its
    // closing time set before the schedule looks at it.
    if (server && peer->isActive())
        runMasterSchedule(now);
}

void NetworkManager::updateMasterConnection(uint32_t now)
{
    masterPeer->update();
    ReceivedPacket packet;
    while (masterPeer->isActive() && masterPeer->receive(packet)) {
        if (packet.data.empty())
            continue;
        switch (packet.data[0]) {
        case noticeConnectionAccepted:
            // Both are stored before the branches below: registerWithMaster and requestServerList
            // send to masterConnection, and later attempts connect to masterAddress.
            masterAddress = packet.address;
            masterConnection = packet.guid;
            if (masterAsHost) {
                registerWithMaster(fullAnnounce);
                masterAnnounced = true;
                masterCloseTime = now + masterLingerMs;
                // The draw decides the next announcement, not the one just sent: 0 to 24 out of
                // 100 make it a full one, about one in four. sendGameStart can set the flag in
                // between to force it.
                fullAnnounce = rand15() % 100 < 25;
            } else {
                logPrint("Fetching server list...\n");
                requestServerList();
            }
            break;
        case noticeNoFreeIncomingConnections:
            // runMasterSchedule set the next time when the attempt began, so the delay is added to
            // a full interval and does not replace it.
            if (masterAsHost)
                nextMasterAnnounce += masterRefusalDelayMs;
            else
                serverList.complete = true;
            break;
        case noticeConnectionAttemptFailed:
            // Nobody answered: the list has nothing more to wait for (a host tries again on its schedule).
            if (!masterAsHost) {
                logPrint("Could not reach the master server at %s\n", packet.address.text().c_str());
                serverList.complete = true;
            }
            break;
        case noticeDisconnection:
        case noticeConnectionLost:
        case noticeConnectionBanned:
        case noticeInvalidPassword:
            // With the connection gone there is nothing left for runMasterSchedule to close.
            masterAnnounced = false;
            if (!masterAsHost)
                serverList.complete = true;
            break;
        case masterListMessage:
            if (!masterAsHost) {
                SourceScope scope(DiscoverySource::masterServer, packet.address.ip);
                BitStream in(packet.data.data(), packet.data.size(), false);
                dispatchNetworkMessage(in, MessageSide::client, nullptr);
            }
            break;
        default:
            break; // a master server says nothing else
        }
    }
}

void NetworkManager::runMasterSchedule(uint32_t now)
{
    // The old connection must go before the next announcement: while one stands,
    // connectToMasterServer starts no other, and a host announces only on a newly accepted
    // connection.
    if (masterAnnounced && isDue(now, masterCloseTime)) {
        masterPeer->close(masterConnection, CloseReason::shutdown);
        masterAnnounced = false;
    }
    if (!listedOnMaster || !isDue(now, nextMasterAnnounce))
        return;
    if (connectToMasterServer(true)) {
        // Starting the attempt is enough to reset the backoff. It grows only when no attempt could
        // start: the first such failure waits two intervals, the second four.
        masterBackoff = 0;
        nextMasterAnnounce = now + masterAnnounceMs;
    } else {
        masterBackoff = nextMasterBackoff(masterBackoff);
        nextMasterAnnounce = now + masterBackoff * masterAnnounceMs;
    }
}

// The master server's address is kept for later attempts, but the connection's id is cleared. The
// local network's objects are closed and not destroyed, so openLanListener can open the same
// listener again.
void NetworkManager::closeDiscovery()
{
    masterPeer->shutdown(0);
    masterAnnounced = false;
    masterConnection = unassignedGuid;
    if (lanListener)
        lanListener->close();
    if (lanProber)
        lanProber->close();
}

void registerServerDiscoveryMessages()
{
    using R = MessageReliability;
    // Both messages are registered like a game host's, so the dispatcher alone does not tell a
    // discovery source from a game connection; the readers check readingFrom for that.
    registerNetworkMessage({serverInfoMessage, MessageSide::client, "ID_SERVER_INFO", "net", R::reliable,
                            discoveryChannel, MessagePriority::medium, MessageSender::host, readLanAnswer});
    registerNetworkMessage({masterListMessage, MessageSide::client, "ID_MASTER_LIST", "net", R::reliable,
                            discoveryChannel, MessagePriority::medium, MessageSender::host, readMasterList});
}
