// The network manager: the one network object of the process. It owns the peer, knows this process's role (none in a
// single-player game, host or client), keeps the host's records of its remote players and the local player's, and
// is what every message of the game leaves and arrives through.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/network_messages.h"
#include "net/net_peer.h"

class BitStream;
class empire;
class generic_object;
class GalaxyTransfers;
class LanListener;
class LanProber;
class MotionPass;
class ObjectOwner;
class PortMapping;

// Deletes the motion pass where its type is known (the manager's own files need not know it).
struct MotionPassDeleter {
    void operator()(MotionPass* pass) const;
};

// The game port a host uses unless told otherwise, and the version both sides must speak.
constexpr uint16_t defaultGamePort = 12100;
constexpr uint16_t protocolVersion = 15;
// Ports a host never takes for its game: LAN discovery's and the first of the master server's.
constexpr uint16_t lanDiscoveryPort = 12337;
constexpr uint16_t masterServerPort = 25000;

// True when a time kept as the engine timer's real milliseconds has come: 0 is never set and so always due. The
// timer counts from the epoch and wraps, so a time is compared by its distance, never by its value.
inline bool isDue(uint32_t now, uint32_t when) { return when == 0 || int32_t(now - when) >= 0; }

// One player of a hosted game (and the local player's own record).
struct NetworkPlayer {
    // "Player <n>" from a process-wide counter that starts at 1, and an id from one that starts at 50: each record
    // made takes the next value of both.
    NetworkPlayer();

    std::wstring name;
    PeerAddress address;              // unassigned before the player is admitted and after it has left
    PeerGuid guid = unassignedGuid;   // the player's connection (none for the local player)
    class empire* empire = nullptr;   // the empire played (the spectator empire when spectating); none while choosing
    bool ready = false;               // the player has loaded the galaxy
    uint32_t id = 0;                  // the player's row in the lobby
};

// The objects a client has asked to have checked by its server, each holding one reference while queued; an
// object queued again is one entry with one reference. Guarded by its own lock: the GUI and the motion reader
// queue, the update sends.
class ObjectCheckQueue {
public:
    ObjectCheckQueue() = default;
    ~ObjectCheckQueue(); // releases what is still queued
    ObjectCheckQueue(const ObjectCheckQueue&) = delete;
    ObjectCheckQueue& operator=(const ObjectCheckQueue&) = delete;

    // Adds the object with a reference of its own; false (nothing added) for null or an object already queued.
    bool insert(generic_object* object);
    // The first object in the set's order with the queue's reference, which the caller releases; null when empty.
    generic_object* takeFirst();
    // Releases every reference and empties the queue.
    void clear();
    size_t size();

private:
    std::mutex lock;
    std::set<generic_object*> objects;
};

class NetworkManager {
public:
    // The peer layer's clock (tests pass their own, for bans and time-outs).
    explicit NetworkManager(NetPeer::Clock clock = NetPeer::steadyMilliseconds);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Each frame of the session and the main menu (main thread): drains the peer, hands every message to its row of
    // the message table, reacts to the connection notices, then runs the all-players-loaded gate and a host's
    // periodic work (the 84 ms cycle and the removal of players whose connection ended).
    void update();

    // Hosting and joining; each leaves any earlier role first where it must. Main thread.
    // Starts the host peer on `port` (25000 and 12337 are refused for 12100, with an error line); nothing changes
    // when the socket cannot be had.
    void openServer(uint16_t port);
    // The console's host command: opens the server on `port` (0: the stored port) unless this process already
    // hosts, and starts the port mapping. Whether the peer is active afterwards.
    bool hostGame(uint16_t port);
    // Starts a connection attempt to a host by name or dotted address; its outcome comes with a later update.
    bool connectToServer(const std::string& host, uint16_t port);
    // Leaves any game: the players go, the peer closes with a notice, the port mapping ends, the roles clear.
    void shutdown();

    // Sends a finished message. An unassigned target from the host goes to every player; from a client to the
    // server. Any thread.
    void send(const BitStream& message, PeerGuid target, uint8_t channel, MessageReliability reliability);
    // From the host to every player except `excluded` (unassignedGuid excludes nobody). Any thread.
    void sendToAllExcept(const BitStream& message, PeerGuid excluded, uint8_t channel, MessageReliability reliability);

    // A host: the object was destroyed (`silent`: without its explosion); every player's replica dies with it.
    void sendObjectFlag(const generic_object& object, bool silent);

    // The record of an admitted connection, made (taking the counters' next values) when it has none yet. Only the
    // host's handling of an admitted connection makes records: an unadmitted sender never gets one.
    NetworkPlayer& getPlayer(PeerGuid guid);
    // The record of a connection, or null; the update thread.
    NetworkPlayer* findPlayer(PeerGuid guid);
    // The connection of the player who plays `owner`; unassignedGuid when none. Any thread.
    PeerGuid findPlayerConnection(const empire* owner);
    // The number of remote players. Any thread.
    size_t playerCount();

    // Each remote player in connection order, on the update thread (which alone changes the records).
    template <class F>
    void forEachPlayer(F&& visit)
    {
        for (const auto& [guid, player] : players)
            visit(guid, player);
    }
    // The last ping in milliseconds of the player whose record has that id; -1 for the local player or none.
    float playerPing(uint32_t playerId);

    // A host: the player whose record has that id is disconnected and its address banned, for `tempBanMs` or (the
    // ban) until the process ends; everyone hears of it and the record goes. An id no record has changes nothing.
    // The update thread (the main thread: the console and the lobby).
    void kickAndTempBan(uint32_t playerId);
    void kickAndBan(uint32_t playerId);
    static constexpr uint64_t tempBanMs = 60000;
    // The console's listing: a host's players, one line each in connection order; a client's ping to its server.
    void listPlayers();

    // A host: the player asked for the galaxy; false when a transfer already runs for it or the player limit's
    // worth run. The player built the galaxy: it is ready, gets the clock and, when it plays one, its empire again.
    bool startGalaxyTransfer(PeerGuid player);
    void onPlayerLoaded(PeerGuid player);
    // Every transfer ends and its thread is joined.
    void stopGalaxyTransfers();
    // Transfers running now (waiting for the galaxy or sending it).
    size_t galaxyTransfersRunning();
    // A client: the host's game set-up ended with another version than ours. The wait for the galaxy ends, and the
    // session with it; the connection stays until the version message ends it.
    void onIncompatibleSetup();

    // The manager whose update hands a message to its reader right now (null outside a reader), and the connection
    // the message came from: what a reader of this library asks about the sender. The update thread.
    static NetworkManager* dispatching();
    PeerGuid currentSender() const { return handlingSender; }

    // A client, on the version its server announced (`read`: the message held one): the version both sides speak is
    // kept; any other, or none, ends the join with the "Incompatible version" dialog, and a client's game with it.
    void onProtocolVersion(uint16_t version, bool read);

    // The cycle's first phase: players whose connection ended leave; each ready player gets the clock, the player
    // names when they changed, and its empire's figures, research state and treaty lists. The cycle runs it;
    // public for the benchmark. The update thread.
    void sendCyclePhaseZero();
    // A host's motion phase of the cycle (1 or 2) at `now`, the game timer's real milliseconds: each ready player
    // gets the motion of every other system that a player (or the host's own empire) sees, and of deep space.
    // The cycle runs it; public for the benchmark. The update thread.
    void sendMotionPhase(uint32_t phase, uint32_t now);
    // What the motion phases have sent to each ready player: packets and their bytes (statistics; the benchmark).
    uint64_t motionPacketsSent = 0, motionBytesSent = 0;
    // A client: the object's digest goes to the server with one of the next updates, which answers with the object's
    // state (at most `objectChecksPerUpdate` leave per update). Nothing elsewhere. Any thread.
    void queueObjectCheck(generic_object* object);
    static constexpr unsigned objectChecksPerUpdate = 10;
    // The objects waiting to be sent.
    size_t pendingObjectCheckCount() { return pendingObjectChecks.size(); }
    // A client: the host's answers applied to a replica (the answers go unreliably; statistics and the tests).
    std::atomic<uint64_t> objectStatesApplied{0};

    // Finding games (main thread; the server list is app/server_list.h's).
    // A connection to the master server: `asHost` to announce this host's game (opening a host on the default port
    // when this process hosts nothing), else to ask for the list. True when an attempt runs (started now, or one
    // runs or is connected already); false when none could start, and a list request then marks the list complete.
    bool connectToMasterServer(bool asHost);
    // The announcement to the master server (`full`: with the game's name, status and port) / the list request.
    void registerWithMaster(bool full);
    void requestServerList();
    // Probes the local network (`Multiplayer`/`sLanBroadcast`); the hosts' answers join the server list.
    void pingLan();
    // The port of the local network's discovery, where a host listens and a prober asks (tests take another).
    uint16_t lanPort = lanDiscoveryPort;
    // The master server as it answered last; the host's announcement schedule (the game timer's real
    // milliseconds) and its back-off, in multiples of the announcement's interval.
    PeerAddress masterAddress;
    bool masterAnnounced = false;
    uint32_t masterCloseTime = 0;
    bool listedOnMaster = false;
    uint32_t nextMasterAnnounce = 0;
    uint32_t masterBackoff = 0;
    // The game timer's real milliseconds (a monotonic clock's without a device): the clock of the schedules.
    static uint32_t realTime();

    // The peer layer, for the tests and the statistics.
    NetPeer& peerLayer() { return *peer; }

    // The roles and the join's outcome: main thread (the flags are read from other threads through the links).
    bool server = false;
    bool client = false;
    bool joinFailed = false;
    bool connected = false;
    bool allPlayersLoaded = false;
    uint8_t maxPlayers = 8; // the host counts as one
    std::wstring serverName;
    uint16_t port = defaultGamePort;
    bool playersChanged = false;
    uint32_t nextSyncTime = 0; // the game timer's real milliseconds
    uint32_t syncPhase = 1;
    bool fullAnnounce = false;
    NetworkPlayer localPlayer;
    uint32_t peerProtocolVersion = protocolVersion;
    uint32_t nextLobbyStateTime = 0; // real milliseconds of the host's next lobby state
    // The session's end leaves the network as it is: a client whose server ended the game (shut down or lost), or
    // one whose host restarts the session.
    bool sessionEndKeepsNetwork = false;

private:
    friend class NetworkManagerTest;
    using PlayerMap = std::map<PeerGuid, NetworkPlayer>;

    void receiveAll();
    void handle(const ReceivedPacket& packet);
    void handleNotice(const ReceivedPacket& packet);
    void onNewIncomingConnection(const ReceivedPacket& packet);
    void onConnectionAccepted(const ReceivedPacket& packet);
    void onRefused(uint8_t notice, const ReceivedPacket& packet);
    void onConnectionEnded(const ReceivedPacket& packet, bool lost);
    void runGate();
    // A connected client sends the digests of the first queued objects; any other role lets the queue go.
    void sendObjectChecks();
    void runCycle(uint32_t now, bool galaxyLoaded);
    void pruneEndedConnections();
    // Tells everyone, hands the player's empire back to the game and forgets the record. `lost`: a time-out.
    void removePlayer(PlayerMap::iterator at, bool lost);
    void kick(uint32_t playerId, bool forGood);
    // A leaving player's empire: the computer takes it over when the game's setting lets it, and it has no player.
    static void handBackEmpire(NetworkPlayer& player);
    // The discovery's sockets: a host's answers to probes, a prober's answers, the master server's connection and a
    // listed host's announcements.
    void updateDiscovery(uint32_t now);
    void updateMasterConnection(uint32_t now);
    void runMasterSchedule(uint32_t now);
    void openLanListener();
    void closeDiscovery();

    std::unique_ptr<NetPeer> peer;
    // The master server's connection has an endpoint of its own, as an announcing host's or a list request's.
    std::unique_ptr<NetPeer> masterPeer;
    bool masterAsHost = false;
    PeerGuid masterConnection = unassignedGuid;
    std::unique_ptr<LanListener> lanListener;
    std::unique_ptr<LanProber> lanProber;
    std::unique_ptr<PortMapping> portMapping;
    std::unique_ptr<GalaxyTransfers> transfers;
    // Guards `players`: the update thread changes it, processing threads look players up.
    std::mutex playersLock;
    PlayerMap players;
    PeerGuid handlingSender = unassignedGuid;
    // The motion pass's bookkeeping and the empires whose sight it follows, kept between passes (update thread).
    std::unique_ptr<MotionPass, MotionPassDeleter> motion;
    std::vector<const ObjectOwner*> motionViewers;
    ObjectCheckQueue pendingObjectChecks;
};
