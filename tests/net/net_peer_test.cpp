// The peer layer between real endpoints on 127.0.0.1: admission and its refusals, the delivery kinds, sends from
// several threads, broadcasts and the notices of closed connections.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/net_peer.h"
#include "tests/net/loopback.h"
#include "tests/support/test_thread.h"

namespace {

// Each test runs one host and one or more clients as real endpoints, with nothing moving until the
// test pumps them. A connection is made by connectWith, which hands back the notice each side
// received, and the tests then send, close or move the clock and read the inboxes. Notices and
// messages share an inbox, so a test has to take the admission notices out before it looks for its
// own packets.
const std::string password = "test-password";

// A host on a free loopback port with a clock the test moves, and the clients it starts.
class PeerPair : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 leaves the choice of a free port to the system, so clients must ask boundPort()
        // where to connect.
        ASSERT_TRUE(host.startHost(0, 4, "127.0.0.1"));
        host.setIncomingPassword(password);
    }

    NetPeer& newClient()
    {
        // The client reads the fixture's clock, so one step of `now` ages the host and every
        // client together. The vector holds pointers, which keeps the returned reference valid
        // when later clients make it grow.
        clients.push_back(std::make_unique<NetPeer>([this] { return now.load(); }));
        EXPECT_TRUE(clients.back()->startClient());
        return *clients.back();
    }

    // Updates every endpoint until `condition` holds (false when it never came).
    template <class Condition>
    bool pumpUntil(Condition&& condition)
    {
        return nettest::pumpUntil(host, clients, condition);
    }

    // The next packet of an endpoint, updating every endpoint while none is there.
    bool next(NetPeer& peer, ReceivedPacket& out)
    {
        // The condition itself takes the packet: the first successful receive ends the pumping
        // with that packet in `out`, and later ones stay queued.
        return pumpUntil([&] { return peer.receive(out); });
    }

    // A client connected with `secret`; the notice each side got (0 for none) after both settled.
    struct Outcome {
        // Zero stays in place when no packet came, which is how a test sees that the host noticed
        // nothing.
        uint8_t client = 0, host = 0;
        PeerGuid hostGuid = unassignedGuid; // the host's name of the connection, when it was admitted
    };
    // The host's inbox must be empty before the call, because the first packet found there is
    // taken for this client's admission notice.
    Outcome connectWith(NetPeer& client, const std::string& secret)
    {
        Outcome outcome;
        // True only means that the attempt has begun; acceptance or refusal arrives later as a
        // packet.
        EXPECT_TRUE(client.connect("127.0.0.1", host.boundPort(), secret));
        ReceivedPacket packet;
        if (next(client, packet))
            outcome.client = packet.data.at(0);
        // A refused peer never reaches the host's inbox: let the host settle, then look.
        for (int i = 0; i < 20; ++i)
            host.update();
        if (host.receive(packet)) {
            outcome.host = packet.data.at(0);
            outcome.hostGuid = packet.guid;
        }
        return outcome;
    }

    // A client admitted by the host, and the host's guid of it.
    PeerGuid admitted(NetPeer& client)
    {
        const Outcome outcome = connectWith(client, password);
        EXPECT_EQ(outcome.client, noticeConnectionAccepted);
        EXPECT_EQ(outcome.host, noticeNewIncomingConnection);
        return outcome.hostGuid;
    }

    // Declared before the endpoints so that it outlives them: members are destroyed in reverse
    // order, and the clocks of the host and the clients read this value. Time stands still unless
    // a test adds to it.
    std::atomic<uint64_t> now{1000};
    NetPeer host{[this] { return now.load(); }};
    std::vector<std::unique_ptr<NetPeer>> clients;
};

// Builds a message of the id, the number in four bytes, then filler derived from the number, so
// damage to the tail can be detected. For number 300 and size 8 the last three bytes are 2100
// modulo 256, that is 52. Sizes below 5 are raised to 5 to leave room for the number.
std::vector<uint8_t> numbered(uint8_t id, uint32_t number, size_t size = 5)
{
    std::vector<uint8_t> data(std::max<size_t>(size, 5), uint8_t(number * 7));
    data[0] = id;
    std::memcpy(&data[1], &number, 4);
    return data;
}

// Expects a packet laid out by numbered(). The copy avoids reading an integer from the unaligned
// offset 1.
uint32_t numberOf(const ReceivedPacket& packet)
{
    uint32_t number = 0;
    std::memcpy(&number, &packet.data.at(1), 4);
    return number;
}

} // namespace

TEST_F(PeerPair, AdmissionChecksBansTheLimitAndThePassword)
{
    NetPeer& good = newClient();
    const PeerGuid goodGuid = admitted(good);
    EXPECT_NE(goodGuid, unassignedGuid);
    EXPECT_EQ(host.connectionCount(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the client's unpredictable port open.
    EXPECT_EQ(host.addressOf(goodGuid).text().rfind("127.0.0.1|", 0), 0u);
    EXPECT_EQ(host.guidOf(host.addressOf(goodGuid)), goodGuid);

    NetPeer& wrong = newClient();
    const Outcome refused = connectWith(wrong, "not-it");
    EXPECT_EQ(refused.client, noticeInvalidPassword);
    EXPECT_EQ(refused.host, 0) << "a refused peer is no player";

    host.addToBanList("127.0.0.1", 60000);
    NetPeer& banned = newClient();
    EXPECT_EQ(connectWith(banned, password).client, noticeConnectionBanned);
    // The ban was set at 1000 for 60000 ms, so the clock now stands at 61000, exactly where it
    // ends.
    now += 60000;
    NetPeer& later = newClient();
    EXPECT_EQ(connectWith(later, password).client, noticeConnectionAccepted) << "the ban has run out";
    EXPECT_TRUE(good.isConnected(good.firstConnection())) << "a ban does not close an admitted connection";

    // `good` and `later` already fill this limit; the refused and the banned client hold no place
    // in the count.
    host.setMaximumIncomingConnections(2);
    NetPeer& extra = newClient();
    EXPECT_EQ(connectWith(extra, password).client, noticeNoFreeIncomingConnections);
    EXPECT_EQ(host.connectionCount(), 2u);
}

// A peer that connects and never passes admission is sent nothing, its packets reach nobody, and it is cut.
TEST_F(PeerPair, AnUnadmittedPeerIsHeardByNobodyAndCutAfterFiveSeconds)
{
    NetPeer& player = newClient();
    const PeerGuid playerGuid = admitted(player);

    // A bare ENet client is used because NetPeer would go through admission by itself. It has one
    // peer slot, 14 channels and no bandwidth limits.
    ENetHost* raw = enet_host_create(nullptr, 1, 14, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = host.boundPort();
    ENetPeer* rawPeer = enet_host_connect(raw, &address, 14, 0);
    ASSERT_NE(rawPeer, nullptr);
    ENetEvent event{};
    bool connected = false, received = false, cut = false;
    // The raw endpoint is not among `clients`, so pumpUntil alone does not move it and each wait
    // has to call this. The zero timeout makes it drain what is there without blocking.
    auto serviceRaw = [&] {
        while (enet_host_service(raw, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                // What a stranger might send before admission: a galaxy request and an empire choice.
                for (const uint8_t id : {uint8_t(115), uint8_t(119)}) {
                    const uint8_t bytes[] = {id, 1, 2, 3};
                    enet_peer_send(rawPeer, 0, enet_packet_create(bytes, sizeof bytes, ENET_PACKET_FLAG_RELIABLE));
                }
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received = true;
                // ENet hands a received packet over to the caller, who must destroy it.
                enet_packet_destroy(event.packet);
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                cut = true;
        }
    };
    ASSERT_TRUE(pumpUntil([&] {
        serviceRaw();
        return connected;
    }));
    const uint8_t hello[] = {113, 0};
    // With the last argument true the guid names whom to leave out, and unassignedGuid leaves out
    // nobody; only admission can keep this from the raw peer.
    host.send(hello, sizeof hello, MessageReliability::reliableOrdered, 100, unassignedGuid, true);
    ReceivedPacket packet;
    ASSERT_TRUE(next(player, packet)) << "the broadcast reaches the admitted player";
    EXPECT_EQ(packet.data.at(0), 113);
    // Gives a stray packet real time to arrive in either direction while the fixture's clock
    // stands still, so the admission limit cannot run out here.
    for (int i = 0; i < 50; ++i) {
        host.update();
        serviceRaw();
    }
    EXPECT_FALSE(received) << "nothing goes to a peer that was not admitted";
    EXPECT_FALSE(host.receive(packet)) << "nothing from it is read";
    EXPECT_EQ(host.connectionCount(), 1u);
    EXPECT_FALSE(cut) << "not before its time is up";

    now += NetPeer::admissionLimitMs;
    EXPECT_TRUE(pumpUntil([&] {
        serviceRaw();
        return cut;
    })) << "the silent stranger is cut";
    // The player went through the same jump of the clock, so the limit applies only to peers still
    // waiting for admission.
    EXPECT_TRUE(host.isConnected(playerGuid));
    enet_host_destroy(raw);
}

TEST_F(PeerPair, ReliableOrderedKeepsTenThousandMessagesInOrder)
{
    NetPeer& client = newClient();
    admitted(client);
    constexpr uint32_t count = 10000;
    for (uint32_t i = 0; i < count; ++i) {
        // Sizes run from 5 to 44 bytes, so neighbouring messages differ in length.
        const auto data = numbered(116, i, 5 + i % 40);
        client.send(data.data(), data.size(), MessageReliability::reliableOrdered, 0, unassignedGuid, true);
    }
    uint32_t expected = 0;
    ReceivedPacket packet;
    ASSERT_TRUE(pumpUntil([&] {
        while (host.receive(packet)) {
            // A gap stops the pumping at once instead of waiting for the timeout: if 7 comes while
            // 6 is expected, `expected` stays 6 and the comparison with the count fails.
            if (numberOf(packet) != expected)
                return true; // fails below
            ++expected;
        }
        return expected == count;
    }));
    EXPECT_EQ(expected, count);
}

// Sequenced kinds may drop a message but never hand over an older one after a newer one.
TEST_F(PeerPair, SequencedKindsNeverDeliverOlderAfterNewer)
{
    NetPeer& client = newClient();
    const PeerGuid guid = admitted(client);
    struct Kind {
        MessageReliability reliability;
        uint8_t channel;
        uint8_t id;
    };
    const Kind kinds[] = {{MessageReliability::unreliableSequenced, 2, 125},
                          {MessageReliability::reliableSequenced, 7, 134}};
    constexpr uint32_t count = 2000;
    for (uint32_t i = 0; i < count; ++i)
        for (const Kind& kind : kinds) {
            const auto data = numbered(kind.id, i, 200);
            host.send(data.data(), data.size(), kind.reliability, kind.channel, guid, false);
            if (i % 100 == 0)
                host.update(); // several datagrams, not one
        }
    // Starting at -1 lets message 0 count as newer than nothing, which is why the values are
    // signed and wider than the numbers.
    std::map<uint8_t, int64_t> newest{{125, -1}, {134, -1}};
    bool inOrder = true;
    auto takeArrived = [&] {
        ReceivedPacket packet;
        while (client.receive(packet)) {
            int64_t& last = newest[packet.data.at(0)];
            // The comparison is strict, so a message delivered twice fails as well as an older
            // one.
            inOrder = inOrder && int64_t(numberOf(packet)) > last;
            last = numberOf(packet);
        }
    };
    EXPECT_TRUE(pumpUntil([&] {
        takeArrived();
        // Only the reliable kind is waited for, since the last unreliable message may never
        // arrive.
        return newest[134] == count - 1;
    }));
    for (int i = 0; i < 20; ++i) // the unreliable stragglers
        pumpUntil([&] {
            takeArrived();
            return true;
        });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(newest[134], int64_t(count) - 1) << "the reliable kind ends with the last message";
}

TEST_F(PeerPair, FourSendingThreadsDeliverEveryMessageWhole)
{
    NetPeer& client = newClient();
    admitted(client);
    constexpr uint32_t perThread = 500;
    std::vector<qvtest::TestThread> senders;
    for (uint32_t t = 0; t < 4; ++t)
        senders.emplace_back([&client, t] {
            for (uint32_t i = 0; i < perThread; ++i) {
                // Each thread has its own range, thread 2 for example 1000 to 1499, so the number
                // alone tells every message apart.
                const uint32_t number = t * perThread + i;
                const auto data = numbered(uint8_t(130 + t), number, 8 + number % 300);
                client.send(data.data(), data.size(), MessageReliability::reliableOrdered, uint8_t(t), unassignedGuid,
                            true);
            }
        });
    std::vector<bool> seen(4 * perThread);
    size_t got = 0;
    bool whole = true;
    ReceivedPacket packet;
    // The pumping starts while the senders may still be running, so client.update() and
    // client.send() overlap across threads.
    ASSERT_TRUE(pumpUntil([&] {
        while (host.receive(packet)) {
            const uint32_t number = numberOf(packet);
            // The range check comes first because it guards the lookup in `seen`. The message is
            // then rebuilt from its id and number and compared whole, so a wrong length or mixed
            // bytes show up, and a number already seen marks a duplicate.
            whole = whole && number < seen.size() && !seen[number] && packet.data == numbered(packet.data[0], number,
                                                                                              8 + number % 300);
            if (number < seen.size())
                seen[number] = true;
            // Duplicates are counted too; they could end the wait early, but `whole` is false by
            // then.
            ++got;
        }
        return got == seen.size();
    }));
    for (auto& sender : senders)
        sender.join();
    EXPECT_TRUE(whole);
}

TEST_F(PeerPair, BroadcastsLeaveOutTheirTargetAndASendReachesOnlyItsTarget)
{
    NetPeer& first = newClient();
    NetPeer& second = newClient();
    const PeerGuid firstGuid = admitted(first);
    admitted(second);
    const uint8_t chat[] = {113, 'x'};
    // The same guid plays two parts: here, with true, it is the one left out, and in the next
    // send, with false, it is the only receiver.
    host.send(chat, sizeof chat, MessageReliability::reliableOrdered, 100, firstGuid, true);
    const uint8_t names[] = {140, 'y'};
    host.send(names, sizeof names, MessageReliability::reliable, 6, firstGuid, false);
    ReceivedPacket packet;
    ASSERT_TRUE(next(second, packet));
    EXPECT_EQ(packet.data.at(0), 113);
    ASSERT_TRUE(next(first, packet));
    EXPECT_EQ(packet.data.at(0), 140);
    // Each call is a single round of updates. Twenty of them let a misdirected packet arrive
    // before both inboxes are checked for leftovers.
    for (int i = 0; i < 20; ++i)
        pumpUntil([] { return true; });
    EXPECT_FALSE(first.receive(packet));
    EXPECT_FALSE(second.receive(packet));
}

TEST_F(PeerPair, ClosedConnectionsAreNoticedOnTheOtherSide)
{
    NetPeer& leaving = newClient();
    NetPeer& kicked = newClient();
    admitted(leaving);
    const PeerGuid kickedGuid = admitted(kicked);

    leaving.shutdown(250);
    ReceivedPacket packet;
    ASSERT_TRUE(next(host, packet));
    EXPECT_EQ(packet.data.at(0), noticeDisconnection);
    EXPECT_EQ(host.connectionCount(), 1u);

    host.close(kickedGuid, CloseReason::kicked);
    // Waiting for the client's notice also updates the host, so the host has had its chance to
    // queue a notice before its inbox is checked.
    ASSERT_TRUE(next(kicked, packet));
    EXPECT_EQ(packet.data.at(0), noticeDisconnection);
    EXPECT_FALSE(host.receive(packet)) << "the host closed it: no notice of its own";
    EXPECT_EQ(host.connectionCount(), 0u);
}

TEST_F(PeerPair, AnAttemptNobodyAnswersFails)
{
    NetPeer& client = newClient();
    // The port is read while the host is still open, then the host is shut down so that nothing
    // answers there.
    const uint16_t port = host.boundPort();
    host.shutdown(0);
    ASSERT_TRUE(client.connect("127.0.0.1", port, password));
    ReceivedPacket packet;
    ASSERT_TRUE(next(client, packet));
    EXPECT_EQ(packet.data.at(0), noticeConnectionAttemptFailed);
}
