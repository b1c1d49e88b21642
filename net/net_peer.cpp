// The peer layer over ENet: admission, the delivery kinds, the send queue and the notices.
#include "net/net_peer.h"

#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

// The game's ordering channels 0 to 11 and 100 on ENet channels 0 to 12; admission on its own channel after them.
constexpr uint8_t chatChannel = 100;
constexpr uint8_t chatEnetChannel = 12;
// enetChannelOf never returns 13, so no game message can land on the channel that onReceive takes
// for admission.
constexpr uint8_t admissionChannel = 13;
constexpr size_t channelCount = 14;

// How long an admitted connection may go without an answer.
constexpr enet_uint32 silenceTimeoutMinMs = 5000, silenceTimeoutMaxMs = 10000;

// The one admission answer a host sends: the peer may speak now.
constexpr uint8_t admittedByte = 1;

// Channel 100 becomes 12, channels 0 to 11 keep their number, and the rest fall back to 0: 12, 13
// and 57 all give 0.
uint8_t enetChannelOf(uint8_t channel)
{
    if (channel == chatChannel)
        return chatEnetChannel;
    return channel < chatEnetChannel ? channel : 0;
}

// ENet delivers reliable packets in order on each channel, so the three reliable kinds share one
// flag and even plain reliable messages arrive ordered.
enet_uint32 packetFlagsOf(MessageReliability reliability)
{
    switch (reliability) {
    case MessageReliability::reliable:
    case MessageReliability::reliableOrdered:
    case MessageReliability::reliableSequenced:
        return ENET_PACKET_FLAG_RELIABLE;
    case MessageReliability::unreliableSequenced:
        return 0; // ENet drops an unreliable packet older than the newest one seen on its channel
    case MessageReliability::unreliable:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    }
    return ENET_PACKET_FLAG_RELIABLE;
}

void initialiseEnetOnce()
{
    // ENet's initialisation is global to the process, while several NetPeers may be constructed,
    // possibly on different threads.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

PeerAddress toPeerAddress(const ENetAddress& address)
{
    // ENet keeps the address in network byte order but the port in host byte order, so only the
    // address is converted.
    return {ntohl(address.host), address.port};
}

// The user pointer holds the guid's number itself, not an address to follow. A cleared pointer
// reads as 0, which no table row uses, so a late event of a forgotten peer finds nothing.
PeerGuid guidOfPeer(const ENetPeer* peer) { return PeerGuid(reinterpret_cast<uintptr_t>(peer->data)); }

// Compares two passwords in a time that does not depend on where they first differ.
bool samePassword(const std::string& a, const std::string& b)
{
    // Differences are gathered with OR and never cleared, so the loop has no early exit. "cat"
    // against "car" leaves 0x74 ^ 0x72 = 6 and fails; "abc" against "abcd" starts at 1 and fails
    // although the shared letters match. Two empty passwords match.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= (unsigned char)(a[i] ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

} // namespace

std::string PeerAddress::text() const { return ipText() + '|' + std::to_string(port); }

std::string PeerAddress::ipText() const
{
    // The highest byte comes first: 0x7F000001 gives 127, 0, 0 and 1.
    return std::to_string(ip >> 24) + '.' + std::to_string((ip >> 16) & 255) + '.' + std::to_string((ip >> 8) & 255) +
           '.' + std::to_string(ip & 255);
}

uint64_t NetPeer::steadyMilliseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

NetPeer::NetPeer(Clock clockMs) : clock(std::move(clockMs)) { initialiseEnetOnce(); }

// A block time of 0 skips the wait for the other sides' answers, so destruction does not stall.
NetPeer::~NetPeer() { shutdown(0); }

bool NetPeer::startHost(uint16_t port, unsigned maxConnections, const std::string& bindAddress)
{
    if (host)
        return false;
    ENetAddress address{};
    // Stays in force when no bind address is given; a given one must be a numeric address, since
    // it is parsed and not looked up.
    address.host = ENET_HOST_ANY;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
        return false;
    address.port = port;
    // Room for the unadmitted ones: admission refuses a peer over the limit with a reason it can show.
    host = enet_host_create(&address, std::max(1u, maxConnections) + 2, channelCount, 0, 0);
    if (!host)
        return false;
    host->maximumPacketSize = maximumPacketSize;
    // The state is set only once the endpoint exists, so a failed start leaves the object ready
    // for another try.
    hosting = true;
    maxIncoming = maxConnections;
    return true;
}

bool NetPeer::startClient()
{
    if (host)
        return false;
    // Without an address the system picks the port. The single peer slot is what makes a second
    // connect fail while the first connection still holds it.
    host = enet_host_create(nullptr, 1, channelCount, 0, 0);
    if (!host)
        return false;
    host->maximumPacketSize = maximumPacketSize;
    hosting = false;
    return true;
}

bool NetPeer::connect(const std::string& hostName, uint16_t port, const std::string& password, uint32_t attemptMs)
{
    if (!host || hosting)
        return false;
    ENetAddress address{};
    // A name may need a DNS lookup, which blocks the calling thread until it is answered.
    if (enet_address_set_host(&address, hostName.c_str()) != 0)
        return false;
    address.port = port;
    ENetPeer* peer = enet_host_connect(host, &address, channelCount, 0);
    if (!peer)
        return false;
    // An attempt nobody answers ends after `attemptMs`: a game's after about six seconds, as a dozen tries half a
    // second apart would.
    enet_peer_timeout(peer, 0, attemptMs, attemptMs);
    // Kept until ENet reports the connection; onConnect then sends it as the first packet.
    outgoingPassword = password;
    std::lock_guard hold(tableLock);
    const PeerGuid guid = nextGuid++;
    peer->data = reinterpret_cast<void*>(uintptr_t(guid));
    // The row is entered before the attempt succeeds, so onConnect adds none on a client, and a
    // failed attempt still has a guid and address for its notice.
    connections[guid] = Connection{peer, toPeerAddress(address), clock(), false, false};
    return true;
}

uint16_t NetPeer::boundPort() const { return host ? host->address.port : 0; }

// Read at each admission. Lowering it closes nobody already admitted, and the slots made by
// startHost stay as they are.
void NetPeer::setMaximumIncomingConnections(unsigned count) { maxIncoming = count; }

void NetPeer::setIncomingPassword(const std::string& password) { incomingPassword = password; }

void NetPeer::addToBanList(const std::string& address, uint64_t milliseconds)
{
    ENetAddress parsed{};
    if (enet_address_set_host_ip(&parsed, address.c_str()) != 0)
        return;
    // An end of 0 marks a ban without expiry. With the clock at 10000, a ban of 5000 ms ends at
    // 15000.
    const Ban ban{ntohl(parsed.host), milliseconds ? clock() + milliseconds : 0};
    std::lock_guard hold(queueLock);
    bans.push_back(ban);
}

bool NetPeer::isBanned(uint32_t ip)
{
    const uint64_t now = clock();
    std::lock_guard hold(queueLock);
    // Expired bans are dropped on each lookup, so the list needs no timer. A ban ending at 15000
    // no longer holds when the clock reads 15000.
    std::erase_if(bans, [now](const Ban& ban) { return ban.until != 0 && ban.until <= now; });
    return std::any_of(bans.begin(), bans.end(), [ip](const Ban& ban) { return ban.ip == ip; });
}

void NetPeer::send(const uint8_t* data, size_t size, MessageReliability reliability, uint8_t channel, PeerGuid target,
                   bool broadcast)
{
    if (size == 0)
        return;
    // The bytes are copied, so the caller may reuse its buffer at once, as the lobby does with its
    // scratch stream.
    QueuedSend message{std::vector<uint8_t>(data, data + size), reliability, channel, target, broadcast};
    std::lock_guard hold(queueLock);
    queuedSends.push_back(std::move(message));
}

void NetPeer::close(PeerGuid target, CloseReason reason)
{
    std::lock_guard hold(queueLock);
    queuedCloses.push_back({target, reason});
}

void NetPeer::drainQueue()
{
    std::vector<QueuedSend> sends;
    std::vector<QueuedClose> closes;
    {
        // Swapping keeps the lock short, and releasing it before tableLock is taken matters:
        // admission takes queueLock through isBanned while holding tableLock, so nesting them the
        // other way round could deadlock.
        std::lock_guard hold(queueLock);
        sends.swap(queuedSends);
        closes.swap(queuedCloses);
    }
    // Sends go before closes, so a message queued ahead of a close still leaves. The order between
    // the two queues is not kept: a message queued after the close, but before this drain, goes
    // out too. sendNow takes tableLock itself, so the lock below must come after this loop.
    for (const QueuedSend& message : sends)
        sendNow(message);
    std::lock_guard hold(tableLock);
    for (const QueuedClose& request : closes) {
        const auto at = connections.find(request.target);
        // An unknown guid is ignored, and of several closes for one connection the first reason
        // wins.
        if (at == connections.end() || at->second.closing)
            continue;
        at->second.closing = true;
        // ENet disconnects only after the packets already queued for the peer have gone. The row
        // stays, marked closing, until onDisconnect removes it.
        enet_peer_disconnect_later(at->second.peer, enet_uint32(request.reason));
    }
}

void NetPeer::sendNow(const QueuedSend& message)
{
    const enet_uint32 flags = packetFlagsOf(message.reliability);
    const uint8_t channel = enetChannelOf(message.channel);
    // One packet per peer: ENet frees a packet once every peer it went to has sent it, and a packet that is never
    // queued must be destroyed here.
    auto sendTo = [&](const Connection& connection) {
        if (!connection.admitted || connection.closing)
            return;
        ENetPacket* packet = enet_packet_create(message.data.data(), message.data.size(), flags);
        if (packet && enet_peer_send(connection.peer, channel, packet) != 0)
            enet_packet_destroy(packet);
    };
    std::lock_guard hold(tableLock);
    if (!message.broadcast) {
        if (const auto at = connections.find(message.target); at != connections.end())
            sendTo(at->second);
        return;
    }
    // Here the target is the one left out: with guids 1, 2 and 3 and target 2, the message goes to
    // 1 and 3. Target 0 leaves out nobody, since guids start at 1.
    for (const auto& [guid, connection] : connections)
        if (guid != message.target)
            sendTo(connection);
}

void NetPeer::update()
{
    if (!host)
        return;
    drainQueue();
    ENetEvent event;
    // A timeout of 0 makes this a poll: it handles what has arrived and never waits.
    while (host && enet_host_service(host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            onConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            onReceive(event.peer, event.packet->data, event.packet->dataLength, event.channelID);
            // ENet hands over ownership of a received packet. onReceive has copied what it keeps,
            // so the packet can go now.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            onDisconnect(event.peer, event.data);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    // Runs after the events, so a password that arrived in this same update still counts before
    // the deadline is checked.
    cutSlowAdmissions();
    // Sends what the handlers queued, such as admission answers, now instead of at the next
    // update.
    enet_host_flush(host);
    countQueues();
}

void NetPeer::countQueues()
{
    const auto count = [](ENetList& list, uint32_t& messages, uint64_t& bytes) {
        messages = 0;
        bytes = 0;
        for (ENetListIterator at = enet_list_begin(&list); at != enet_list_end(&list); at = enet_list_next(at)) {
            ++messages;
            // The cast relies on the list node being the first member of ENet's command struct.
            // Each command counts as one message, so a large packet split into fragments counts
            // once per fragment.
            bytes += reinterpret_cast<const ENetOutgoingCommand*>(at)->fragmentLength;
        }
    };
    std::lock_guard hold(tableLock);
    for (auto& [guid, connection] : connections) {
        count(connection.peer->outgoingCommands, connection.sendMessages, connection.sendBytes);
        count(connection.peer->sentReliableCommands, connection.resendMessages, connection.resendBytes);
    }
}

void NetPeer::onConnect(ENetPeer* peer)
{
    std::lock_guard hold(tableLock);
    if (hosting) {
        // The host learns of a peer only here. The row starts unadmitted, and its connect time
        // starts the admission deadline.
        const PeerGuid guid = nextGuid++;
        peer->data = reinterpret_cast<void*>(uintptr_t(guid));
        connections[guid] = Connection{peer, toPeerAddress(peer->address), clock(), false, false};
        return;
    }
    // A client's attempt went through: it speaks first, with the password.
    ENetPacket* packet =
        enet_packet_create(outgoingPassword.data(), outgoingPassword.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, admissionChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void NetPeer::onReceive(ENetPeer* peer, const uint8_t* data, size_t size, uint8_t enetChannel)
{
    const PeerGuid guid = guidOfPeer(peer);
    // A unique_lock, because the lock is released before the payload is copied. onAdmissionPacket
    // runs with it held.
    std::unique_lock hold(tableLock);
    const auto at = connections.find(guid);
    if (at == connections.end() || at->second.closing)
        return;
    Connection& connection = at->second;
    if (enetChannel == admissionChannel) {
        // After admission this channel is ignored. So when a game message has already admitted the
        // client, the host's late answer does not produce a second accepted notice.
        if (!connection.admitted)
            onAdmissionPacket(guid, connection, data, size);
        return;
    }
    // Empty packets are dropped because readers expect an id in byte 0. The test comes after the
    // admission branch, where an empty packet is a valid empty password.
    if (size == 0)
        return;
    if (!connection.admitted) {
        // Nothing from a peer that has not passed admission is read. A client's host only speaks after admitting
        // it, so its message overtaking the answer on another channel admits as well.
        if (hosting)
            return;
        connection.admitted = true;
        enet_peer_timeout(connection.peer, 0, silenceTimeoutMinMs, silenceTimeoutMaxMs);
        // The notice goes into the inbox before the message that caused it, so the reader sees the
        // connection accepted first.
        inbox.push_back({guid, connection.address, {noticeConnectionAccepted}});
    }
    const PeerAddress address = connection.address;
    hold.unlock();
    inbox.push_back({guid, address, std::vector<uint8_t>(data, data + size)});
}

// Call with tableLock held: it changes the row, and admittedCount reads the table without locking.
// A client checks the host's answer here, a host the client's password.
void NetPeer::onAdmissionPacket(PeerGuid guid, Connection& connection, const uint8_t* data, size_t size)
{
    if (!hosting) {
        // The host's answer.
        if (size == 1 && data[0] == admittedByte) {
            connection.admitted = true;
            enet_peer_timeout(connection.peer, 0, silenceTimeoutMinMs, silenceTimeoutMaxMs);
            inbox.push_back({guid, connection.address, {noticeConnectionAccepted}});
        }
        return;
    }
    // The value 0 is no enumerator and stands for no refusal. The first failing check decides, so
    // a wrong password sent to a full host is answered with full.
    CloseReason refusal{};
    if (isBanned(connection.address.ip))
        refusal = CloseReason::banned;
    else if (admittedCount() >= maxIncoming)
        refusal = CloseReason::full;
    else if (!samePassword(std::string(reinterpret_cast<const char*>(data), size), incomingPassword))
        refusal = CloseReason::badPassword;
    if (refusal != CloseReason{}) {
        // Marking it closing makes onReceive ignore further packets, so a refused peer cannot try
        // a second password on this connection. The reason travels as the disconnect data.
        connection.closing = true;
        enet_peer_disconnect_later(connection.peer, enet_uint32(refusal));
        return;
    }
    connection.admitted = true;
    // Replaces the timeouts set for the attempt with those of a running connection.
    enet_peer_timeout(connection.peer, 0, silenceTimeoutMinMs, silenceTimeoutMaxMs);
    ENetPacket* packet = enet_packet_create(&admittedByte, 1, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(connection.peer, admissionChannel, packet) != 0)
        enet_packet_destroy(packet);
    inbox.push_back({guid, connection.address, {noticeNewIncomingConnection}});
}

void NetPeer::onDisconnect(ENetPeer* peer, uint32_t data)
{
    const PeerGuid guid = guidOfPeer(peer);
    Connection connection;
    {
        std::lock_guard hold(tableLock);
        const auto at = connections.find(guid);
        if (at == connections.end())
            return;
        // Copied out before the erase, because the notice below still needs the address and flags
        // after the lock is gone.
        connection = at->second;
        connections.erase(at);
    }
    // ENet reuses the peer slot, so the old guid must not stay on it.
    peer->data = nullptr;
    if (hosting) {
        // Only admitted players are anybody's business; a refused or cut peer just goes.
        if (connection.admitted && !connection.closing)
            notice(guid, connection.address, data == 0 ? noticeConnectionLost : noticeDisconnection);
        return;
    }
    PeerNotice id = noticeDisconnection;
    switch (CloseReason(data)) {
    case CloseReason::banned:
        id = noticeConnectionBanned;
        break;
    case CloseReason::badPassword:
        id = noticeInvalidPassword;
        break;
    case CloseReason::full:
        id = noticeNoFreeIncomingConnections;
        break;
    case CloseReason::shutdown:
    case CloseReason::kicked:
        id = noticeDisconnection;
        break;
    // Data 0, a time-out, ends up here, as does a number that is no known reason. Admission
    // decides whether a connection was lost or an attempt failed.
    default:
        id = connection.admitted ? noticeConnectionLost : noticeConnectionAttemptFailed;
        break;
    }
    if (connection.closing)
        return; // we closed it ourselves
    notice(guid, connection.address, id);
}

void NetPeer::cutSlowAdmissions()
{
    if (!hosting)
        return;
    const uint64_t now = clock();
    std::vector<ENetPeer*> cut;
    {
        std::lock_guard hold(tableLock);
        for (auto at = connections.begin(); at != connections.end();) {
            Connection& connection = at->second;
            // The clock is monotonic, so the unsigned difference cannot wrap. A peer connected at
            // 1000 is cut once the clock reads 6000.
            if (!connection.admitted && !connection.closing && now - connection.connectedAt >= admissionLimitMs) {
                cut.push_back(connection.peer);
                at = connections.erase(at);
            } else {
                ++at;
            }
        }
    }
    for (ENetPeer* peer : cut) {
        peer->data = nullptr;
        // This call raises no disconnect event on our side, which is why the row was erased above
        // and not left to onDisconnect.
        enet_peer_disconnect_now(peer, enet_uint32(CloseReason::shutdown));
    }
}

// Notices share the inbox with messages, so the reader gets both in the order they happened.
void NetPeer::notice(PeerGuid guid, const PeerAddress& address, PeerNotice id)
{
    inbox.push_back({guid, address, {id}});
}

// The caller must hold tableLock; the mutex is not recursive, so locking here would deadlock
// admission. Closing connections are left out, so a player being kicked already frees a place.
unsigned NetPeer::admittedCount() const
{
    return unsigned(std::count_if(connections.begin(), connections.end(),
                                  [](const auto& entry) { return entry.second.admitted && !entry.second.closing; }));
}

bool NetPeer::receive(ReceivedPacket& out)
{
    if (inbox.empty())
        return false;
    out = std::move(inbox.front());
    inbox.pop_front();
    return true;
}

void NetPeer::shutdown(unsigned blockMs)
{
    if (!host)
        return;
    drainQueue();
    bool anyConnected = false;
    {
        std::lock_guard hold(tableLock);
        for (auto& [guid, connection] : connections) {
            connection.closing = true;
            enet_peer_disconnect(connection.peer, enet_uint32(CloseReason::shutdown));
            anyConnected = true;
        }
    }
    // Lets the notices leave; the answers are not waited for beyond the limit.
    const uint64_t deadline = steadyMilliseconds() + blockMs;
    ENetEvent event;
    while (anyConnected && steadyMilliseconds() < deadline) {
        // Each wait lasts at most 10 ms and happens without tableLock, so queries from other
        // threads are not held up by it.
        const int got = enet_host_service(host, &event, 10);
        // Messages arriving during shutdown are discarded, but their packets are still ours to
        // free.
        if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        std::lock_guard hold(tableLock);
        if (got > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
            connections.erase(guidOfPeer(event.peer));
        if (connections.empty())
            break;
    }
    enet_host_flush(host);
    enet_host_destroy(host);
    // A null host marks the object inactive and lets it be started again. nextGuid is not reset,
    // so guids from before stay unused.
    host = nullptr;
    hosting = false;
    {
        std::lock_guard hold(tableLock);
        connections.clear();
    }
    {
        std::lock_guard hold(queueLock);
        queuedSends.clear();
        queuedCloses.clear();
        bans.clear();
    }
    inbox.clear();
}

size_t NetPeer::connectionCount()
{
    std::lock_guard hold(tableLock);
    return admittedCount();
}

bool NetPeer::hasAnyConnection()
{
    std::lock_guard hold(tableLock);
    return !connections.empty();
}

PeerGuid NetPeer::guidOf(const PeerAddress& address)
{
    std::lock_guard hold(tableLock);
    // Matches a connection in any state, also one that is unadmitted or closing.
    for (const auto& [guid, connection] : connections)
        if (connection.address == address)
            return guid;
    return unassignedGuid;
}

PeerAddress NetPeer::addressOf(PeerGuid guid)
{
    std::lock_guard hold(tableLock);
    const auto at = connections.find(guid);
    return at == connections.end() ? PeerAddress{} : at->second.address;
}

bool NetPeer::isConnected(PeerGuid guid)
{
    std::lock_guard hold(tableLock);
    const auto at = connections.find(guid);
    return at != connections.end() && at->second.admitted && !at->second.closing;
}

PeerGuid NetPeer::firstConnection()
{
    std::lock_guard hold(tableLock);
    // The map is ordered by guid and guids only grow, so this finds the oldest admitted
    // connection.
    for (const auto& [guid, connection] : connections)
        if (connection.admitted && !connection.closing)
            return guid;
    return unassignedGuid;
}

PeerStatistics NetPeer::statistics(PeerGuid guid)
{
    PeerStatistics figures;
    std::lock_guard hold(tableLock);
    // The endpoint's totals are filled in even when the guid is unknown; the other figures then
    // stay 0.
    if (host) {
        figures.bytesSent = host->totalSentData;
        figures.bytesReceived = host->totalReceivedData;
    }
    const auto at = connections.find(guid);
    if (at == connections.end())
        return figures;
    const Connection& connection = at->second;
    const ENetPeer& peer = *connection.peer;
    figures.pingMs = peer.roundTripTime;
    figures.packetLoss = peer.packetLoss;
    figures.packetsSent = peer.packetsSent;
    figures.packetsLost = peer.packetsLost;
    if (host && host->outgoingBandwidth != 0) {
        // ENet's limit is in bytes per second, hence the 8. With 100000 bytes the limit is 800000
        // bits, and a throttle at half its scale gives 400000. The product is taken in 64 bits
        // because it can exceed 32.
        figures.bandwidthLimitBps = host->outgoingBandwidth * 8;
        if (peer.packetThrottle < ENET_PEER_PACKET_THROTTLE_SCALE)
            figures.congestionLimitBps =
                uint32_t(uint64_t(figures.bandwidthLimitBps) * peer.packetThrottle / ENET_PEER_PACKET_THROTTLE_SCALE);
    }
    figures.sendMessages = connection.sendMessages;
    figures.sendBytes = connection.sendBytes;
    figures.resendMessages = connection.resendMessages;
    figures.resendBytes = connection.resendBytes;
    return figures;
}
