// Finding a game on the local network, on 127.0.0.1: a probe's answer lists the host's game port, a probe never
// becomes a player, each source gets one answer a second, and a second host on the port stays unlisted.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "app/config_settings.h"
#include "app/server_list.h"
#include "foundation/bit_stream.h"
#include "net/NetworkManager.h"
#include "net/internal/server_discovery.h"
#include "tests/net/loopback.h"
#include "tests/net/loopback_host.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {

// A plain UDP socket on 127.0.0.1 that sends datagrams to a port and reads what comes back.
class RawUdp {
public:
    RawUdp() : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {}
    ~RawUdp()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void sendTo(uint16_t port, const void* bytes, size_t size) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::sendto(fd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), ssize_t(size));
    }
    void probe(uint16_t port) const { sendTo(port, lanProbeBytes, sizeof lanProbeBytes); }
    // The datagrams waiting now. On the loopback a datagram is queued before its sendto returns.
    int waitingAnswers() const
    {
        int count = 0;
        uint8_t buffer[2048];
        while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            ++count;
        return count;
    }

private:
    int fd;
};

} // namespace

class LanDiscoveryTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nettest::registerLoopbackSuite();
        registerServerDiscoveryMessages();
    }
    void SetUp() override
    {
        lanPort = nettest::freeUdpPort();
        ASSERT_NE(lanPort, 0);
        host.lanPort = lanPort;
        host.serverName = L"Vela's game";
        gamePort = nettest::openLoopbackHost(host, 4);
        ASSERT_NE(gamePort, 0);
        configSettings.sLanBroadcast = "127.0.0.1";
        clearServerList();
    }
    void TearDown() override { clearServerList(); }

    NetworkManager host;
    uint16_t lanPort = 0, gamePort = 0;
};

// The answer names the game's port, never the discovery port; nothing the probe did made a player or a connection.
TEST_F(LanDiscoveryTest, AProbeListsTheGamePortAndMakesNoPlayer)
{
    NetworkManager prober;
    prober.lanPort = lanPort;
    prober.pingLan();
    ASSERT_TRUE(qvtest::waitUntil([&] {
        host.update();
        prober.update();
        return !serverList.entries.empty();
    })) << "no answer to the probe";
    ASSERT_EQ(serverList.entries.size(), 1u);
    const ServerEntry& entry = serverList.entries[0];
    EXPECT_EQ(entry.name, L"Vela's game");
    EXPECT_EQ(entry.port, gamePort);
    EXPECT_NE(entry.port, lanPort);
    EXPECT_EQ(dottedAddress(entry.address), "127.0.0.1");
    EXPECT_EQ(entry.players, 1);
    EXPECT_EQ(entry.maxPlayers, 4);
    EXPECT_TRUE(entry.lan);
    EXPECT_EQ(host.playerCount(), 0u);
    EXPECT_EQ(host.peerLayer().connectionCount(), 0u);
    EXPECT_FALSE(prober.client || prober.server) << "probing takes no role";
}

// A game's connection cannot slip list entries in: 148 is read only from the discovery socket.
TEST_F(LanDiscoveryTest, AServerInfoFromAGameConnectionIsDropped)
{
    BitStream info;
    writeServerInfo(info, host);
    BitStream in(info.GetData(), info.GetNumberOfBytesUsed(), false);
    EXPECT_FALSE(dispatchNetworkMessage(in, MessageSide::client, nullptr));
    EXPECT_TRUE(serverList.entries.empty());
}

// One answer per source address a second, whatever it sends; anything that is not a probe gets none.
TEST(LanListener, AnswersEachSourceOnceASecondAndOnlyProbes)
{
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    LanListener listener;
    ASSERT_TRUE(listener.open(port));
    BitStream answer;
    answer.WriteBits(serverInfoMessage, 8);
    RawUdp asker;
    const auto serveWhenWaiting = [&](uint64_t now) {
        ASSERT_TRUE(qvtest::waitUntil([&] { return listener.probeWaiting(); }, std::chrono::seconds(10)));
        listener.serve(answer, now);
    };

    const uint8_t notAProbe[] = {'Q', 'V', 'L', 'X'};
    asker.sendTo(port, notAProbe, sizeof notAProbe);
    serveWhenWaiting(1000);
    EXPECT_EQ(asker.waitingAnswers(), 0);

    const struct {
        uint64_t now;
        int probes;
        int answers;
    } steps[] = {{1000, 3, 1}, {1500, 1, 0}, {1999, 1, 0}, {2000, 2, 1}, {5000, 1, 1}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.probes; ++i)
            asker.probe(port);
        serveWhenWaiting(step.now);
        EXPECT_EQ(asker.waitingAnswers(), step.answers) << "at " << step.now;
    }
}

// A second host on one machine cannot have the discovery port: it hosts, unlisted, and says so.
TEST_F(LanDiscoveryTest, ASecondHostOnTheTakenPortIsUnlistedAndSaysSo)
{
    qvtest::LogCapture log;
    NetworkManager second;
    second.lanPort = lanPort;
    second.maxPlayers = 4;
    second.openServer(nettest::freeUdpPort());
    EXPECT_TRUE(second.server);
    EXPECT_NE(log.text().find("this game is not listed on the local network"), std::string::npos) << log.text();
}
