// Finding hosted games: the master server's list and announcements (messages 210 and 212) and the local network's
// probe and answer (message 148), with the sockets of the local network's discovery.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ServerEntry;
class BitStream;
class NetworkManager;

constexpr uint8_t serverInfoMessage = 148, masterAnnounceMessage = 210, masterListMessage = 212;
// The master server listens on ten ports from this one.
constexpr unsigned masterServerPortCount = 10;
// A host announces itself this often while listed; a failed announcement waits 16 s, 32 s, ... 512 s at most.
constexpr uint32_t masterAnnounceMs = 8000;
constexpr uint32_t largestMasterBackoff = 64;

// The master server's port for a draw of rand15().
uint16_t masterServerPortFor(int draw);
// The next multiple of the announcement's interval to wait after a failure: 2, then doubled, up to the largest.
uint32_t nextMasterBackoff(uint32_t backoff);

// The host's game as a list shows it (148's payload, 210's full part without the player counts): the name (while
// the game runs, with " - " and the translated "#MM_InProgress"), the status ("Lobby" while the lobby is open, else
// the mod: empty for the game without one) and the game's port.
void writeServerDescription(BitStream& out, const NetworkManager& manager);
// {148, description, players (the host counts as one), maximum}.
void writeServerInfo(BitStream& out, NetworkManager& manager);
// 148 after its id: the entry's name, status, port and counts (the address is the caller's). False when short.
bool readServerInfo(BitStream& in, ServerEntry& entry);
// A chunk of the master server's list after its id: entries to the end of the message, each appended. A cut
// entry ends the chunk, keeping those before it; an entry without an address or a name is left out.
void readServerListChunk(BitStream& in, std::vector<ServerEntry>& entries);

// The host's socket on the local network's discovery port: each probe gets one answer, at most one per source
// address a second, so that nobody can turn the host against a third address.
class LanListener {
public:
    LanListener() = default;
    ~LanListener();
    LanListener(const LanListener&) = delete;
    LanListener& operator=(const LanListener&) = delete;

    // False when the port is taken (another host on this machine) or no socket can be had.
    bool open(uint16_t port);
    void close();
    bool isOpen() const { return socket >= 0; }
    // Every waiting datagram is read; each probe not answered too recently gets `answer`. `nowMs` a monotonic clock.
    void serve(const BitStream& answer, uint64_t nowMs);
    // Whether a probe waits; serve reads them.
    bool probeWaiting() const;
    uint16_t port() const;

private:
    int socket = -1;
    std::map<uint32_t, uint64_t> lastAnswer; // source address (host order) -> when it was last answered
};

// A prober's socket: sends the probe to a broadcast (or any) address and takes the answers.
class LanProber {
public:
    LanProber() = default;
    ~LanProber();
    LanProber(const LanProber&) = delete;
    LanProber& operator=(const LanProber&) = delete;

    // Opens the socket when needed; false when it cannot be had or the address is not a dotted IPv4 address.
    bool probe(const std::string& address, uint16_t port);
    // The next answer waiting: its sender's address (host order) and bytes. False when none waits.
    bool receive(uint32_t& sourceIp, std::vector<uint8_t>& bytes);
    void close();

private:
    int socket = -1;
};

// The probe's bytes: what a listener answers; anything else it reads and forgets.
extern const uint8_t lanProbeBytes[4];

// Registers the rows of 148 and 212 (the library's registration): their readers take a message only from the socket
// it belongs to (the local network's answers, the master server's connection), never from a game's connection.
void registerServerDiscoveryMessages();
