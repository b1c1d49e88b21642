// The master server's stand-in: ten host endpoints, the announcements they hear and the lists they send.
#include "tests/net/master_stand_in.h"

#include <algorithm>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "net/internal/server_discovery.h"

namespace nettest {

namespace {

constexpr uint8_t listChannel = 0;

std::array<uint8_t, 4> addressBytes(uint32_t ip)
{
    return {uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)};
}

// 210 after its id. False, with `entry` partly written, when the message is short.
bool readAnnouncement(BitStream& in, bool& full, MasterStandIn::Entry& entry)
{
    if (in.GetNumberOfUnreadBits() == 0)
        return false;
    full = in.ReadBit();
    if (full && (!readWideString(in, entry.name) || !readNarrowString(in, entry.status) || !in.Read(entry.gamePort)))
        return false;
    return in.ReadBits(entry.players, 8) && in.ReadBits(entry.maxPlayers, 8);
}

} // namespace

void writeMasterListEntry(BitStream& out, const std::array<uint8_t, 4>& address, uint16_t gamePort, uint8_t players,
                          uint8_t maxPlayers, const std::wstring& name, const std::string& status)
{
    // The address goes as raw bytes, each bit inverted, in network order.
    const uint8_t inverted[4] = {uint8_t(~address[0]), uint8_t(~address[1]), uint8_t(~address[2]),
                                 uint8_t(~address[3])};
    out.Write(inverted, 4);
    out.Write(gamePort);
    out.WriteBits(players, 8);
    out.WriteBits(maxPlayers, 8);
    out.Write1(); // the name is wide
    writeWideString(out, name, 255);
    writeNarrowString(out, status);
}

MasterStandIn::MasterStandIn(NetPeer::Clock clockMs) : clock(std::move(clockMs)) {}

MasterStandIn::~MasterStandIn() { stop(); }

bool MasterStandIn::start(const std::string& bindAddress)
{
    stop();
    for (unsigned i = 0; i < masterServerPortCount; ++i) {
        auto port = std::make_unique<NetPeer>(clock);
        if (!port->startHost(uint16_t(masterServerPort + i), connectionsPerPort, bindAddress)) {
            stop();
            return false;
        }
        port->setIncomingPassword(""); // anybody may announce or ask
        ports.push_back(std::move(port));
    }
    return true;
}

void MasterStandIn::stop()
{
    for (auto& port : ports)
        port->shutdown(0);
    ports.clear();
}

void MasterStandIn::update()
{
    ReceivedPacket packet;
    for (auto& port : ports) {
        port->update();
        while (port->receive(packet))
            handle(*port, packet);
    }
    forgetExpired();
}

void MasterStandIn::handle(NetPeer& port, const ReceivedPacket& packet)
{
    if (packet.data.empty())
        return;
    switch (packet.data[0]) {
    case masterAnnounceMessage:
        takeAnnouncement(packet);
        break;
    case masterListMessage:
        sendList(port, packet.guid);
        break;
    default:
        break; // the connection notices, and whatever else a peer says: nothing to do
    }
}

void MasterStandIn::takeAnnouncement(const ReceivedPacket& packet)
{
    BitStream in(packet.data.data(), packet.data.size(), false);
    in.SetReadOffset(8);
    bool full = false;
    Entry heard;
    if (!readAnnouncement(in, full, heard)) {
        ++announcementsDropped;
        return;
    }
    const Key key{packet.address.ip, packet.address.port};
    auto at = entries.find(key);
    if (at == entries.end()) {
        // Only a full announcement says what to list; a host we do not know waits for its next full one.
        if (!full || entries.size() >= maximumEntries) {
            ++announcementsDropped;
            return;
        }
        at = entries.emplace(key, Entry{}).first;
        at->second.source = packet.address;
    }
    Entry& entry = at->second;
    if (full) {
        entry.name = std::move(heard.name);
        entry.status = std::move(heard.status);
        entry.gamePort = heard.gamePort;
    }
    entry.players = heard.players;
    entry.maxPlayers = heard.maxPlayers;
    entry.lastHeard = clock();
    ++announcementsTaken;
}

void MasterStandIn::sendList(NetPeer& port, PeerGuid target)
{
    forgetExpired();
    BitStream chunk;
    const auto startChunk = [&] {
        chunk.Reset();
        chunk.WriteBits(masterListMessage, 8);
    };
    const auto sendChunk = [&] {
        ++chunksSent;
        largestChunkBytes = std::max(largestChunkBytes, chunk.GetNumberOfBytesUsed());
        port.send(chunk.GetData(), chunk.GetNumberOfBytesUsed(), MessageReliability::reliable, listChannel, target,
                  false);
    };
    startChunk();
    for (const auto& [key, entry] : entries) {
        const size_t before = chunk.GetWriteOffset();
        writeMasterListEntry(chunk, addressBytes(entry.source.ip), entry.gamePort, entry.players, entry.maxPlayers,
                             entry.name, entry.status);
        if (chunk.GetNumberOfBytesUsed() <= chunkBytes || before == 8)
            continue;
        // Too big with this entry: the chunk goes without it, and the entry starts the next one.
        chunk.SetWriteOffset(before);
        sendChunk();
        startChunk();
        writeMasterListEntry(chunk, addressBytes(entry.source.ip), entry.gamePort, entry.players, entry.maxPlayers,
                             entry.name, entry.status);
    }
    sendChunk(); // an empty list is one chunk of the id alone
    // The queue sends the chunks before the close, and ENet lets the close wait for them.
    port.close(target, CloseReason::shutdown);
    ++listsSent;
}

void MasterStandIn::forgetExpired()
{
    const uint64_t now = clock();
    std::erase_if(entries, [now](const auto& item) { return now - item.second.lastHeard >= entryLifetimeMs; });
}

std::vector<MasterStandIn::Entry> MasterStandIn::listed()
{
    forgetExpired();
    std::vector<Entry> out;
    for (const auto& [key, entry] : entries)
        out.push_back(entry);
    return out;
}

}
