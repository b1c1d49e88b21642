// The master server on 127.0.0.1, with our stand-in on its fixed ports: the port and back-off rules, the list
// chunk's reader on hand-made bytes, announcements kept and dropped, and a listed host found by a player.
// The ports are fixed, so CTest runs these cases one at a time (the resource lock "master_server_ports").
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/config_settings.h"
#include "app/server_list.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "net/internal/server_discovery.h"
#include "tests/net/loopback_host.h"
#include "tests/net/master_stand_in.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

namespace {

using nettest::MasterStandIn;
using Address = std::array<uint8_t, 4>;

// ------------------------------------------------------------------------------------------------------------------
// The rules alone

TEST(MasterServerRules, PortForEachDraw)
{
    struct Case {
        int draw;
        uint16_t port;
    };
    const Case cases[] = {{40, 25000}, {39, 25009}, {0, 25000}, {3, 25000}, {4, 25001}, {36, 25009}, {32767, 25001}};
    for (const Case& c : cases)
        EXPECT_EQ(masterServerPortFor(c.draw), c.port) << "draw " << c.draw;
}

TEST(MasterServerRules, FailedAnnouncementsWaitLongerUpToAFixedLongest)
{
    const uint32_t expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
    uint32_t backoff = 0;
    for (const uint32_t step : expected) {
        backoff = nextMasterBackoff(backoff);
        EXPECT_EQ(backoff, step);
    }
    EXPECT_EQ(nextMasterBackoff(2) * masterAnnounceMs, 32000u);
    EXPECT_EQ(largestMasterBackoff * masterAnnounceMs, 512000u); // the longest wait: 512 s
}

// ------------------------------------------------------------------------------------------------------------------
// A list chunk as the master server writes it, read back

// One entry as it stands in a chunk, its address already inverted as the wire carries it.
struct RawEntry {
    Address inverted;
    uint16_t port = 12100;
    uint8_t players = 1, maxPlayers = 8;
    bool wideName = true;
    std::string name; // UTF-8 here; widened for a wide name, sent as these bytes for a narrow one
    std::string status;
};

// Where the last entry of a chunk is cut short.
enum class Cut { none, beforeMaxPlayers, inStatus };

std::vector<uint8_t> chunkBytes(const std::vector<RawEntry>& entries, Cut cut)
{
    BitStream out;
    size_t cutAt = 0;
    for (const RawEntry& e : entries) {
        out.Write(e.inverted.data(), 4);
        out.Write(e.port);
        out.WriteBits(e.players, 8);
        cutAt = out.GetWriteOffset();
        out.WriteBits(e.maxPlayers, 8);
        out.WriteBit(e.wideName);
        if (e.wideName)
            writeWideString(out, std::wstring(e.name.begin(), e.name.end()), 255);
        else
            writeNarrowString(out, e.name);
        if (cut == Cut::inStatus)
            cutAt = out.GetWriteOffset() + 16; // the count and the first byte of a longer text
        writeNarrowString(out, e.status);
    }
    const size_t bytes = cut == Cut::none ? out.GetNumberOfBytesUsed() : cutAt / 8;
    return std::vector<uint8_t>(out.GetData(), out.GetData() + bytes);
}

std::vector<ServerEntry> readChunk(const std::vector<uint8_t>& bytes)
{
    BitStream in(bytes.data(), bytes.size(), false);
    std::vector<ServerEntry> entries;
    readServerListChunk(in, entries);
    return entries;
}

constexpr Address lanHost{0x3F, 0x57, 0xFF, 0xFA}; // 192.168.0.5, inverted
constexpr Address otherHost{0xF5, 0xFF, 0xFF, 0xFE}; // 10.0.0.1, inverted

TEST(MasterServerListChunk, EntriesReadAndLeftOut)
{
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        Cut cut;
        std::vector<std::pair<Address, std::wstring>> listed;
    };
    const Case cases[] = {
        {"an address inverted bit by bit", {{lanHost, 12100, 2, 8, true, "Nebula", "Lobby"}}, Cut::none,
         {{{192, 168, 0, 5}, L"Nebula"}}},
        {"an address of all ones reads as none", {{{0xFF, 0xFF, 0xFF, 0xFF}, 12100, 1, 8, true, "Ghost", ""}},
         Cut::none, {}},
        {"the broadcast address is nobody's", {{{0, 0, 0, 0}, 12100, 1, 8, true, "Everyone", ""}}, Cut::none, {}},
        {"an empty name", {{lanHost, 12100, 1, 8, true, "", "Lobby"}, {otherHost, 12200, 1, 8, true, "Two", ""}},
         Cut::none, {{{10, 0, 0, 1}, L"Two"}}},
        {"a last entry without its maximum",
         {{lanHost, 12100, 1, 8, true, "One", ""}, {otherHost, 12200, 1, 8, true, "Two", ""}}, Cut::beforeMaxPlayers,
         {{{192, 168, 0, 5}, L"One"}}},
        {"a last entry without all of its status",
         {{lanHost, 12100, 1, 8, true, "One", "Lobby"}, {otherHost, 12200, 1, 8, true, "Two", "Lobby"}},
         Cut::inStatus, {{{192, 168, 0, 5}, L"One"}}},
        {"a narrow name is widened from UTF-8", {{lanHost, 12100, 1, 8, false, "Caf\xC3\xA9", ""}}, Cut::none,
         {{{192, 168, 0, 5}, L"Caf\u00E9"}}},
        {"a narrow name's stray byte keeps its Latin-1 meaning", {{lanHost, 12100, 1, 8, false, "\xE9t\xE9", ""}},
         Cut::none, {{{192, 168, 0, 5}, L"\u00E9t\u00E9"}}},
        {"a control character in a name shows as a space", {{lanHost, 12100, 1, 8, true, "A\nB", ""}}, Cut::none,
         {{{192, 168, 0, 5}, L"A B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ServerEntry> read = readChunk(chunkBytes(c.entries, c.cut));
        ASSERT_EQ(read.size(), c.listed.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].address, c.listed[i].first);
            EXPECT_EQ(read[i].name, c.listed[i].second);
            EXPECT_FALSE(read[i].lan);
        }
    }
}

TEST(MasterServerListChunk, FieldsOfAnEntry)
{
    const auto read = readChunk(chunkBytes({{lanHost, 12345, 3, 6, true, "Nebula", "MyMod"}}, Cut::none));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].port, 12345);
    EXPECT_EQ(read[0].players, 3);
    EXPECT_EQ(read[0].maxPlayers, 6);
    EXPECT_EQ(read[0].status, "MyMod");
}

// The stand-in's own writer and the game's reader agree, entry after entry.
TEST(MasterServerListChunk, StandInEntriesReadBack)
{
    BitStream out;
    nettest::writeMasterListEntry(out, {127, 0, 0, 1}, 12100, 1, 4, L"One", "Lobby");
    nettest::writeMasterListEntry(out, {10, 1, 2, 3}, 12200, 2, 8, L"Two", "");
    const auto read = readChunk(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].address, (Address{127, 0, 0, 1}));
    EXPECT_EQ(read[0].status, "Lobby");
    EXPECT_EQ(read[1].address, (Address{10, 1, 2, 3}));
    EXPECT_EQ(read[1].name, L"Two");
    EXPECT_EQ(read[1].port, 12200);
}

// ------------------------------------------------------------------------------------------------------------------
// The stand-in on its ports, with hosts and players in this process

class MasterServerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nettest::registerLoopbackSuite();
        registerServerDiscoveryMessages();
    }

    void SetUp() override
    {
        configSettings.sMasterServer = "127.0.0.1";
        clearServerList();
        ASSERT_TRUE(master.start()) << "ports 25000 to 25009 of 127.0.0.1 are taken";
    }
    void TearDown() override { clearServerList(); }

    // Pumps the stand-in and the managers until `condition` holds.
    template <class Condition>
    bool pumpUntil(std::vector<NetworkManager*> managers, Condition&& condition)
    {
        return qvtest::waitUntil([&] {
            master.update();
            for (NetworkManager* manager : managers)
                manager->update();
            return condition();
        });
    }

    // A host of `maxPlayers` listed on the master server, with its first (full) announcement taken.
    void announcedHost(NetworkManager& host, unsigned maxPlayers)
    {
        ASSERT_NE(nettest::openLoopbackHost(host, maxPlayers), 0);
        host.serverName = L"Quiet Nebula";
        host.fullAnnounce = true; // as hosting a game sets it
        host.listedOnMaster = true;
        host.nextMasterAnnounce = NetworkManager::realTime() + masterAnnounceMs;
        const size_t before = master.announcementsTaken;
        ASSERT_TRUE(host.connectToMasterServer(true));
        ASSERT_TRUE(pumpUntil({&host}, [&] { return master.announcementsTaken == before + 1; }));
    }

    // A player's request for the list, to its end; false when it never ended.
    bool fetchList(NetworkManager& player)
    {
        clearServerList();
        if (!player.connectToMasterServer(false))
            return false;
        return pumpUntil({&player}, [] { return serverList.complete; });
    }

    // A bare client admitted by the stand-in on `port`: its connection, or unassignedGuid when it never was.
    PeerGuid admittedClient(NetPeer& client, uint16_t port)
    {
        if (!client.startClient() || !client.connect("127.0.0.1", port, ""))
            return unassignedGuid;
        PeerGuid guid = unassignedGuid;
        const bool admitted = qvtest::waitUntil([&] {
            master.update();
            client.update();
            ReceivedPacket packet;
            while (client.receive(packet))
                if (!packet.data.empty() && packet.data[0] == noticeConnectionAccepted)
                    guid = packet.guid;
            return guid != unassignedGuid;
        });
        return admitted ? guid : unassignedGuid;
    }

    // A full announcement as a host writes it.
    static void writeFullAnnouncement(BitStream& out, const std::wstring& name, uint16_t gamePort, uint8_t players)
    {
        out.WriteBits(masterAnnounceMessage, 8);
        out.Write1();
        writeWideString(out, name, 255);
        writeNarrowString(out, "Lobby");
        out.Write(gamePort);
        out.WriteBits(players, 8);
        out.WriteBits(8, 8);
    }

    // The stand-in's clock, which the tests move: entries expire by it.
    std::atomic<uint64_t> now{1000000};
    MasterStandIn master{[this] { return now.load(); }};
};

TEST_F(MasterServerTest, AListedHostIsFoundByAPlayer)
{
    NetworkManager host;
    ASSERT_NO_FATAL_FAILURE(announcedHost(host, 4));
    const auto listed = master.listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, L"Quiet Nebula");
    EXPECT_EQ(listed[0].gamePort, host.port);

    NetworkManager player;
    ASSERT_TRUE(fetchList(player)) << "the list never ended";
    ASSERT_EQ(serverList.entries.size(), 1u);
    const ServerEntry& entry = serverList.entries[0];
    EXPECT_EQ(entry.name, L"Quiet Nebula");
    EXPECT_EQ(entry.status, listed[0].status);
    EXPECT_EQ(entry.address, (Address{127, 0, 0, 1}));
    EXPECT_EQ(entry.port, host.port);
    EXPECT_EQ(entry.players, 1); // the host alone
    EXPECT_EQ(entry.maxPlayers, 4);
    EXPECT_FALSE(entry.lan);
    EXPECT_EQ(master.listsSent, 1u);
}

// A long list comes in several chunks, each of a few hundred bytes, and the player gets every entry.
TEST_F(MasterServerTest, ALongListComesInChunks)
{
    // Every announcer stays connected to the end, so that each has a source port of its own.
    constexpr unsigned hosts = 12;
    std::vector<std::unique_ptr<NetPeer>> announcers;
    for (unsigned i = 0; i < hosts; ++i) {
        announcers.push_back(std::make_unique<NetPeer>());
        NetPeer& announcer = *announcers.back();
        const PeerGuid connection = admittedClient(announcer, masterServerPort);
        ASSERT_NE(connection, unassignedGuid);
        BitStream out;
        writeFullAnnouncement(out, std::wstring(60, wchar_t(L'a' + i)), uint16_t(13000 + i), 1);
        announcer.send(out.GetData(), out.GetNumberOfBytesUsed(), MessageReliability::reliable, 0, connection, false);
        ASSERT_TRUE(qvtest::waitUntil([&] {
            master.update();
            announcer.update();
            return master.listed().size() == i + 1;
        }));
    }

    NetworkManager player;
    ASSERT_TRUE(fetchList(player));
    EXPECT_GT(master.chunksSent, 1u);
    EXPECT_LE(master.largestChunkBytes, MasterStandIn::chunkBytes);
    // The master server lists in an order of its own.
    std::vector<std::wstring> names;
    for (const ServerEntry& entry : serverList.entries)
        names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), hosts);
    for (unsigned i = 0; i < hosts; ++i)
        EXPECT_EQ(names[i], std::wstring(60, wchar_t(L'a' + i)));
}

TEST_F(MasterServerTest, AnnouncementsAreKeptForThirtySecondsAfterTheLast)
{
    NetworkManager host;
    ASSERT_NO_FATAL_FAILURE(announcedHost(host, 4));

    // Again, from the host's one announcing endpoint: the entry is refreshed, not listed twice. The schedule is kept
    // due so that the host announces as soon as its last connection to the master server has ended.
    now += 20000;
    const size_t before = master.announcementsTaken;
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        host.nextMasterAnnounce = 0;
        return master.announcementsTaken == before + 1;
    }));
    host.listedOnMaster = false;
    EXPECT_EQ(master.listed().size(), 1u);

    now += 20000; // 40 s after the first announcement, 20 s after the last
    EXPECT_EQ(master.listed().size(), 1u);
    now += 10000;
    EXPECT_TRUE(master.listed().empty());

    NetworkManager player;
    ASSERT_TRUE(fetchList(player));
    EXPECT_TRUE(serverList.entries.empty());
}

TEST_F(MasterServerTest, ASuccessfulAnnouncementResetsTheWait)
{
    NetworkManager host;
    ASSERT_NO_FATAL_FAILURE(announcedHost(host, 4));
    host.masterBackoff = 4;
    host.nextMasterAnnounce = NetworkManager::realTime();
    const uint32_t before = NetworkManager::realTime();
    host.update();
    const uint32_t after = NetworkManager::realTime();
    EXPECT_EQ(host.masterBackoff, 0u);
    EXPECT_GE(host.nextMasterAnnounce, before + masterAnnounceMs);
    EXPECT_LE(host.nextMasterAnnounce, after + masterAnnounceMs);
}

TEST_F(MasterServerTest, AHostThatCannotReachTheMasterServerWaitsLongerEachTime)
{
    // A name no resolver could look up (an empty label): it fails here, without asking any name server.
    configSettings.sMasterServer = "no..such..host";
    NetworkManager host;
    ASSERT_NE(nettest::openLoopbackHost(host, 4), 0);
    host.listedOnMaster = true;
    for (const uint32_t backoff : {2u, 4u, 8u}) {
        host.nextMasterAnnounce = NetworkManager::realTime();
        const uint32_t before = NetworkManager::realTime();
        host.update();
        const uint32_t after = NetworkManager::realTime();
        EXPECT_EQ(host.masterBackoff, backoff);
        EXPECT_GE(host.nextMasterAnnounce, before + backoff * masterAnnounceMs);
        EXPECT_LE(host.nextMasterAnnounce, after + backoff * masterAnnounceMs);
    }
}

TEST_F(MasterServerTest, APlayerWhoCannotReachTheMasterServerGetsACompleteList)
{
    master.stop();
    NetworkManager player;
    ASSERT_TRUE(player.connectToMasterServer(false));
    EXPECT_FALSE(serverList.complete);
    // The attempt gives up after about three seconds.
    EXPECT_TRUE(pumpUntil({&player}, [] { return serverList.complete; }));
    EXPECT_TRUE(serverList.entries.empty());
}

TEST_F(MasterServerTest, AnUnresolvableMasterServerCompletesTheListAtOnce)
{
    configSettings.sMasterServer = "no..such..host";
    NetworkManager player;
    EXPECT_FALSE(player.connectToMasterServer(false));
    EXPECT_TRUE(serverList.complete);
}

// ------------------------------------------------------------------------------------------------------------------
// Announcements as bytes: what the stand-in keeps and what it drops

class MasterAnnouncementTest : public MasterServerTest {
protected:
    void SetUp() override
    {
        MasterServerTest::SetUp();
        connection = admittedClient(announcer, masterServerPort + 3);
        ASSERT_NE(connection, unassignedGuid) << "the stand-in never admitted us";
    }

    // Sends the bytes and waits until the stand-in has taken or dropped them.
    void announce(const BitStream& message)
    {
        const size_t before = master.announcementsTaken + master.announcementsDropped;
        announcer.send(message.GetData(), message.GetNumberOfBytesUsed(), MessageReliability::reliable, 0, connection,
                       false);
        ASSERT_TRUE(qvtest::waitUntil([&] {
            master.update();
            announcer.update();
            return master.announcementsTaken + master.announcementsDropped == before + 1;
        }));
    }

    NetPeer announcer;
    PeerGuid connection = unassignedGuid;
};

TEST_F(MasterAnnouncementTest, ShortOrUnknownAnnouncementsAreDropped)
{
    struct Case {
        const char* what;
        size_t keepBits; // of a full announcement of "Nebula"; 0: a short announcement from an unknown host
    };
    BitStream full;
    writeFullAnnouncement(full, L"Nebula", 12100, 2);
    const Case cases[] = {
        {"the id alone", 8},
        {"a name cut short", 8 + 1 + 8 + 8 + 16},
        {"no port", 8 + 1 + 8 + 7 + 6 * 16 + 8 + 5 * 8},
        {"no maximum", full.GetNumberOfBitsUsed() - 8},
        {"a short announcement of a host never listed in full", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitStream message;
        if (c.keepBits == 0) {
            message.WriteBits(masterAnnounceMessage, 8);
            message.Write0();
            message.WriteBits(2, 8);
            message.WriteBits(8, 8);
        } else {
            message.Write(full.GetData(), c.keepBits / 8);
        }
        announce(message);
        EXPECT_TRUE(master.listed().empty());
    }
    EXPECT_EQ(master.announcementsTaken, 0u);
}

TEST_F(MasterAnnouncementTest, AShortAnnouncementRefreshesCountsAndTime)
{
    BitStream full;
    writeFullAnnouncement(full, L"Nebula", 12100, 2);
    announce(full);
    ASSERT_EQ(master.listed().size(), 1u);

    now += 25000;
    BitStream refresh;
    refresh.WriteBits(masterAnnounceMessage, 8);
    refresh.Write0();
    refresh.WriteBits(5, 8);
    refresh.WriteBits(6, 8);
    announce(refresh);
    now += 25000;
    const auto listed = master.listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, L"Nebula");
    EXPECT_EQ(listed[0].status, "Lobby");
    EXPECT_EQ(listed[0].gamePort, 12100);
    EXPECT_EQ(listed[0].players, 5);
    EXPECT_EQ(listed[0].maxPlayers, 6);
}

// ------------------------------------------------------------------------------------------------------------------
// The stand-in as a program

TEST_F(MasterServerTest, TheProgramServesUntilItIsTold)
{
    master.stop();
    const std::filesystem::path folder = qvtest::makeTempDir("qv_master");
    const std::string output = (folder / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string why;
    const pid_t child = qvtest::spawnChild({QV_MASTER_STAND_IN_PATH}, qvtest::mergedEnvironment({}), &actions, why);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(child, 0) << why;
    const auto said = [&] {
        std::ifstream in(output);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(qvtest::waitUntil([&] { return said().find("listening on 127.0.0.1") != std::string::npos; }));

    NetworkManager player;
    EXPECT_TRUE(fetchList(player)) << "the program never answered";
    EXPECT_TRUE(serverList.entries.empty());

    ASSERT_TRUE(qvtest::signalChild(child, SIGTERM));
    const qvtest::ProgramEnd end = qvtest::waitForChild(child, std::chrono::seconds(20));
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitCode, 0);
    std::filesystem::remove_all(folder);
}

}
