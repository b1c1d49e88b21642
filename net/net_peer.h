// The peer layer over ENet: one host or client endpoint, its admitted connections, the game's delivery kinds and
// ordering channels, admission by password, bans and player limit, and the connection notices as packets.
//
// Only the thread that runs `update` (and starts, connects and shuts down) touches ENet. `send`, `close` and bans may
// come from any thread: they go under one lock, and the next `update` drains the queue.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/network_messages.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

// An IPv4 address and port; the unassigned address is 0:0.
struct PeerAddress {
    uint32_t ip = 0; // host byte order
    uint16_t port = 0;

    bool assigned() const { return ip != 0 || port != 0; }
    // "127.0.0.1|12100", the form log lines name a remote side by.
    std::string text() const;
    // "127.0.0.1", the form a ban names an address by.
    std::string ipText() const;
    bool operator==(const PeerAddress&) const = default;
};

// A connection's number, never reused in the process; 0 names none.
using PeerGuid = uint64_t;
constexpr PeerGuid unassignedGuid = 0;

// The notices the layer hands over as packets of one byte: the id.
enum PeerNotice : uint8_t {
    noticeConnectionAccepted = 16,        // client: the host admitted us
    noticeConnectionAttemptFailed = 17,   // client: no answer, or the host went before admitting us
    noticeNewIncomingConnection = 19,     // host: a peer passed admission
    noticeNoFreeIncomingConnections = 20, // client: the host is full
    noticeDisconnection = 21,             // the other side closed the connection (or kicked us)
    noticeConnectionLost = 22,            // the other side fell silent
    noticeConnectionBanned = 23,          // client: the host bans our address
    noticeInvalidPassword = 24,           // client: the host refused our password
};

// Why a connection was closed, carried as ENet's disconnect data (0 is a time-out).
enum class CloseReason : uint32_t { shutdown = 1, full = 2, banned = 3, badPassword = 4, kicked = 5 };

struct ReceivedPacket {
    PeerGuid guid = unassignedGuid;
    PeerAddress address;
    std::vector<uint8_t> data; // byte 0 is the message id (or the notice)
};

// One connection's figures as ENet keeps them. The queue figures are counted by the update thread after its flush,
// so that any thread may ask for them.
struct PeerStatistics {
    uint32_t pingMs = 0;
    uint64_t bytesSent = 0, bytesReceived = 0; // the whole endpoint's
    uint32_t packetLoss = 0;                   // ENet's running mean; its scale: 65536 is all
    uint32_t packetsSent = 0, packetsLost = 0; // of ENet's current loss interval (a few seconds)
    uint32_t bandwidthLimitBps = 0;            // the endpoint's outgoing limit; 0: none
    uint32_t congestionLimitBps = 0;           // that limit scaled by ENet's throttle while it throttles; 0: none
    uint32_t sendMessages = 0, resendMessages = 0; // waiting to leave / sent reliably, waiting for their answer
    uint64_t sendBytes = 0, resendBytes = 0;
};

class NetPeer {
public:
    // Milliseconds of a monotonic clock: admission deadlines and ban expiry. Tests pass a clock of their own.
    using Clock = std::function<uint64_t()>;
    static uint64_t steadyMilliseconds();

    // An unadmitted connection is cut when it has not passed admission within this time.
    static constexpr uint64_t admissionLimitMs = 5000;
    // Larger packets are refused by ENet on either side.
    static constexpr size_t maximumPacketSize = 1 << 20;

    explicit NetPeer(Clock clock = steadyMilliseconds);
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    // A host endpoint on `port` (0: any free one) of `bindAddress` ("" for every local address). False when the
    // socket cannot be had; nothing changes then.
    bool startHost(uint16_t port, unsigned maxConnections, const std::string& bindAddress = "");
    // A client endpoint on a free port, for one connection.
    bool startClient();
    // Starts a connection attempt to a host (a dotted address or a name); the password goes in the first packet.
    // An attempt nobody answers fails after `attemptMs`. False when the endpoint is not a client, the name does not
    // resolve or the endpoint's one connection is taken.
    bool connect(const std::string& host, uint16_t port, const std::string& password,
                 uint32_t attemptMs = defaultAttemptMs);
    static constexpr uint32_t defaultAttemptMs = 6000;
    bool isActive() const { return host != nullptr; }
    // The port the endpoint is bound to; 0 when none.
    uint16_t boundPort() const;

    // Host admission. A peer is admitted after its password packet when its address is not banned, fewer than
    // the maximum are admitted, and the password matches; every check is made again for each peer.
    void setMaximumIncomingConnections(unsigned count);
    void setIncomingPassword(const std::string& password);
    // Any thread. Bans an address ("1.2.3.4") for `milliseconds` (0: until the process ends); admitted
    // connections from it are not closed by this.
    void addToBanList(const std::string& address, uint64_t milliseconds);

    // Any thread. To one admitted connection; or with `broadcast` to every admitted connection except `target`.
    // Channels 0 to 11 and 100; any other goes on channel 0. Nothing goes to a connection not admitted.
    void send(const uint8_t* data, size_t size, MessageReliability reliability, uint8_t channel, PeerGuid target,
              bool broadcast);
    // Any thread: closes one connection with a reason the other side sees.
    void close(PeerGuid target, CloseReason reason);

    // The update thread: sends what is queued, services ENet, cuts peers that did not pass admission in time.
    void update();
    // The update thread: the oldest received packet or notice; false when none is waiting.
    bool receive(ReceivedPacket& out);

    // Closes every connection with `CloseReason::shutdown`, waits up to `blockMs` for the notices to leave and
    // destroys the endpoint. Received packets not taken are dropped.
    void shutdown(unsigned blockMs);

    // The admitted connections (the host's players, or a client's host).
    size_t connectionCount();
    // Any connection at all: admitted, being attempted or closing.
    bool hasAnyConnection();
    PeerGuid guidOf(const PeerAddress& address);
    PeerAddress addressOf(PeerGuid guid);
    // Whether the connection is admitted and not closing.
    bool isConnected(PeerGuid guid);
    // The guid of the first admitted connection (a client's host); unassigned when none.
    PeerGuid firstConnection();
    PeerStatistics statistics(PeerGuid guid);

private:
    struct Connection {
        ENetPeer* peer = nullptr;
        PeerAddress address;
        uint64_t connectedAt = 0;
        bool admitted = false;
        bool closing = false;
        // The queues as the last update left them (ENet's lists are the update thread's).
        uint32_t sendMessages = 0, resendMessages = 0;
        uint64_t sendBytes = 0, resendBytes = 0;
    };
    struct QueuedSend {
        std::vector<uint8_t> data;
        MessageReliability reliability;
        uint8_t channel;
        PeerGuid target;
        bool broadcast;
    };
    struct QueuedClose {
        PeerGuid target;
        CloseReason reason;
    };
    struct Ban {
        uint32_t ip;
        uint64_t until; // 0: for ever
    };

    void drainQueue();
    void sendNow(const QueuedSend& message);
    void onConnect(ENetPeer* peer);
    void onReceive(ENetPeer* peer, const uint8_t* data, size_t size, uint8_t enetChannel);
    void onAdmissionPacket(PeerGuid guid, Connection& connection, const uint8_t* data, size_t size);
    void onDisconnect(ENetPeer* peer, uint32_t data);
    void cutSlowAdmissions();
    void countQueues();
    void notice(PeerGuid guid, const PeerAddress& address, PeerNotice id);
    void forget(PeerGuid guid);
    unsigned admittedCount() const;
    bool isBanned(uint32_t ip);

    Clock clock;
    ENetHost* host = nullptr;
    bool hosting = false;
    unsigned maxIncoming = 0;
    std::string incomingPassword;
    std::string outgoingPassword;
    std::vector<Ban> bans; // under queueLock: any thread bans

    // Guards the tables below: the update thread writes them, the queries above may come from other threads.
    std::mutex tableLock;
    std::map<PeerGuid, Connection> connections;
    PeerGuid nextGuid = 1;

    std::mutex queueLock; // also guards `bans`
    std::vector<QueuedSend> queuedSends;
    std::vector<QueuedClose> queuedCloses;

    std::deque<ReceivedPacket> inbox; // the update thread only
};
