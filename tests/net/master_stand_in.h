// A master server of our own for the tests and for trying the server list by hand: the ten ports, the hosts'
// announcements (210) kept for a while, and the list (212) sent in chunks to whoever asks, who is then let go.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/net_peer.h"

class BitStream;

namespace nettest {

class MasterStandIn {
public:
    // What one announcing host told us last.
    struct Entry {
        PeerAddress source;     // the host's announcing endpoint: its key
        std::wstring name;
        std::string status;
        uint16_t gamePort = 0;  // the listed address is the source's IP with this port
        uint8_t players = 0;
        uint8_t maxPlayers = 0;
        uint64_t lastHeard = 0; // the clock's milliseconds
    };

    // An entry not announced again for this long is no longer listed.
    static constexpr uint64_t entryLifetimeMs = 30000;
    // A chunk is closed before an entry would take it past this size; an entry larger on its own goes alone.
    static constexpr size_t chunkBytes = 400;
    // Announcements of more hosts than this are dropped until some expire.
    static constexpr size_t maximumEntries = 1024;
    // Connections each port admits at once.
    static constexpr unsigned connectionsPerPort = 64;

    // `clock` serves both the expiry and the ports' admission time limits: tests pass a fake one.
    explicit MasterStandIn(NetPeer::Clock clock = NetPeer::steadyMilliseconds);
    ~MasterStandIn();
    MasterStandIn(const MasterStandIn&) = delete;
    MasterStandIn& operator=(const MasterStandIn&) = delete;

    // Opens every port of the master server on `bindAddress`; false (nothing open) when any of them is taken.
    bool start(const std::string& bindAddress = "127.0.0.1");
    // Closes every port (with a notice to whoever is connected).
    void stop();
    bool isRunning() const { return !ports.empty(); }

    // Pumps every port: announcements are kept, list requests answered and their connections closed, and entries
    // past their lifetime forgotten. The one thread that started the stand-in.
    void update();

    // The entries listed right now, in the order of their keys.
    std::vector<Entry> listed();
    // Since the construction: announcements kept; announcements dropped (short, or not full from a host not listed,
    // or over the limit of entries); lists answered, the chunks they took and the largest chunk's bytes.
    size_t announcementsTaken = 0, announcementsDropped = 0;
    size_t listsSent = 0, chunksSent = 0, largestChunkBytes = 0;

private:
    using Key = std::pair<uint32_t, uint16_t>; // the source's ip and port

    void handle(NetPeer& port, const ReceivedPacket& packet);
    void takeAnnouncement(const ReceivedPacket& packet);
    void sendList(NetPeer& port, PeerGuid target);
    void forgetExpired();

    NetPeer::Clock clock;
    std::vector<std::unique_ptr<NetPeer>> ports;
    std::map<Key, Entry> entries;
};

// One entry of a list chunk as a client reads it (after the chunk's id): the address's four bytes inverted, the
// game's port, the counts, a 1 bit and the wide name, the narrow status.
void writeMasterListEntry(BitStream& out, const std::array<uint8_t, 4>& address, uint16_t gamePort, uint8_t players,
                          uint8_t maxPlayers, const std::wstring& name, const std::string& status);

}
