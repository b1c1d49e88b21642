// Network managers in one process on 127.0.0.1: the player records and their counters, joining and the refusals,
// chat relayed by the host, the all-players-loaded gate, and a player who leaves or vanishes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_speed.h"
#include "foundation/bit_stream.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/session_messages.h"
#include "tests/net/loopback.h"
#include "tests/support/log_capture.h"

class NetworkManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("QUORVANE_TEST_UPNP_LOOPBACK", "1", 1);
        registerChatMessages();
        registerSessionMessages();
    }

    void SetUp() override
    {
        configSettings.sConnectionPassword = "group-secret";
        port = nettest::freeUdpPort();
        ASSERT_NE(port, 0);
        host.maxPlayers = 3;
        host.openServer(port);
        ASSERT_TRUE(host.server);
    }
    void TearDown() override
    {
        appState.gameStarted.store(false);
        setGameSpeed(1.0);
    }

    NetworkManager& newClient()
    {
        clients.push_back(std::make_unique<NetworkManager>());
        return *clients.back();
    }

    template <class Condition>
    bool pumpUntil(Condition&& condition)
    {
        return nettest::pumpUntil(host, clients, condition);
    }

    // A client connected and admitted as a player of the host.
    NetworkManager& joined()
    {
        NetworkManager& client = newClient();
        const size_t before = host.playerCount();
        EXPECT_TRUE(client.connectToServer("127.0.0.1", port));
        EXPECT_TRUE(pumpUntil([&] { return client.connected && host.playerCount() == before + 1; }));
        return client;
    }

    // The gate, alone: the host's cycle would send to the records this test makes up.
    void runGate(NetworkManager& manager) { manager.runGate(); }

    uint16_t port = 0;
    NetworkManager host;
    std::vector<std::unique_ptr<NetworkManager>> clients;
};

namespace {

TEST_F(NetworkManagerTest, RecordsTakeTheNextNumbersOnceEach)
{
    NetworkPlayer& first = host.getPlayer(1001);
    NetworkPlayer& second = host.getPlayer(1002);
    const int n = std::stoi(first.name.substr(std::wstring(L"Player ").size()));
    EXPECT_EQ(second.name, L"Player " + std::to_wstring(n + 1));
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_EQ(&host.getPlayer(1001), &first) << "a known connection keeps its record";
    EXPECT_EQ(NetworkPlayer().id, second.id + 1) << "no counter moved for the known one";
    EXPECT_EQ(host.localPlayer.name, L"Unknown");
    EXPECT_EQ(host.findPlayer(1003), nullptr) << "a lookup makes no record";
}

TEST_F(NetworkManagerTest, AJoiningClientBecomesAPlayerAndLeavingRemovesItWithANotice)
{
    qvtest::LogCapture log;
    NetworkManager& client = joined();
    EXPECT_TRUE(client.client);
    EXPECT_FALSE(client.joinFailed);
    EXPECT_NE(log.text().find("New player connected from 127.0.0.1|"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Successfully connected to 127.0.0.1|" + std::to_string(port)), std::string::npos);
    EXPECT_TRUE(host.playersChanged);

    // The client leaves: one line on the host, and the other players are told in the chat.
    const uint32_t chatBefore = lastChatId();
    client.shutdown();
    EXPECT_FALSE(client.client || client.connected);
    ASSERT_TRUE(pumpUntil([&] { return host.playerCount() == 0; }));
    const std::string text = log.text();
    const size_t line = text.find("Client 'Player ");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find("' from 127.0.0.1|", line), std::string::npos);
    EXPECT_EQ(text.find("Client 'Player ", line + 1), std::string::npos) << "one notice";
    EXPECT_EQ(lastChatId(), chatBefore + 1);
    EXPECT_NE(getChatLog(1).find(L" disconnected"), std::wstring::npos);
}

TEST_F(NetworkManagerTest, AWrongPasswordEndsTheJoinWithoutAGame)
{
    qvtest::LogCapture log;
    NetworkManager& client = newClient();
    configSettings.sConnectionPassword = "another-secret";
    ASSERT_TRUE(client.connectToServer("127.0.0.1", port));
    configSettings.sConnectionPassword = "group-secret";
    ASSERT_TRUE(pumpUntil([&] { return client.joinFailed; }));
    EXPECT_FALSE(client.client || client.connected);
    EXPECT_EQ(host.playerCount(), 0u) << "never a player";
    EXPECT_EQ(log.text().find("another-secret"), std::string::npos) << "a password is never logged";
}

TEST_F(NetworkManagerTest, ChatFromAClientIsRelayedWithItsNameAndShownEverywhere)
{
    qvtest::LogCapture log;
    NetworkManager& speaker = joined();
    NetworkManager& listener = joined();
    const uint32_t before = lastChatId();
    sendLocalChat(speaker, L"a#b");
    // The speaker's own line, the host's and the listener's: one process, one log, three lines.
    ASSERT_TRUE(pumpUntil([&] { return lastChatId() == before + 3; }));
    const std::wstring lines = getChatLog(3);
    EXPECT_NE(lines.find(L"#c#: a##b"), std::wstring::npos) << "the typed '#' shows as typed";
    EXPECT_NE(lines.find(L"#c:ddd#Player "), std::wstring::npos) << "the host names the sender";
    EXPECT_NE(log.text().find("> a##b\n"), std::string::npos) << log.text();
    (void)listener;
}

TEST(ChatLog, KeepsTheNewestHundredLinesAndListsThemOldestFirst)
{
    for (int i = 0; i < 101; ++i)
        appendChatLog(L"line " + std::to_wstring(i));
    const std::wstring all = getChatLog(0);
    EXPECT_EQ(all.find(L"line 0#"), std::wstring::npos) << "the 101st line dropped the oldest";
    EXPECT_EQ(all.rfind(L"line 1#", 0), 0u);
    EXPECT_EQ(all.size() - all.rfind(L"line 100"), std::wstring(L"line 100").size());
    EXPECT_EQ(getChatLog(1000), all);
    EXPECT_EQ(getChatLog(2), L"line 99#r#\nline 100");
}

TEST_F(NetworkManagerTest, TheHostsClockWaitsForEveryPlayerWhoPlaysAnEmpire)
{
    int dummy = 0;
    empire* played = reinterpret_cast<empire*>(&dummy); // the gate only asks whether a player has one
    host.getPlayer(2001).empire = played;
    host.getPlayer(2002).empire = played;
    host.getPlayer(2002).ready = true;
    host.getPlayer(2003); // choosing, no empire: not waited for
    appState.gameStarted.store(true);
    setGameSpeed(1.0);
    runGate(host);
    EXPECT_FALSE(host.allPlayersLoaded);
    EXPECT_EQ(gameSpeed(), 0.0);
    host.findPlayer(2001)->ready = true;
    runGate(host);
    EXPECT_TRUE(host.allPlayersLoaded);
    EXPECT_EQ(gameSpeed(), 1.0);
    setGameSpeed(2.0);
    runGate(host);
    EXPECT_EQ(gameSpeed(), 2.0) << "set once, then the players' own";
}

TEST_F(NetworkManagerTest, APlayerWhoseConnectionEndedLeavesWithOneNotice)
{
    qvtest::LogCapture log;
    joined();
    host.playersChanged = false;
    // The connection ends under the records: the next update finds it gone and removes the player.
    host.peerLayer().close(host.peerLayer().firstConnection(), CloseReason::kicked);
    ASSERT_TRUE(pumpUntil([&] { return host.playerCount() == 0; }));
    EXPECT_TRUE(host.playersChanged) << "the next cycle tells everyone";
    const std::string text = log.text();
    const size_t line = text.find("Client 'Player ");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_EQ(text.find("Client 'Player ", line + 1), std::string::npos) << "one notice";
}

TEST_F(NetworkManagerTest, TheCycleSendsAReadyPlayerTheHostsClock)
{
    NetworkManager& client = joined();
    NetworkPlayer* player = host.findPlayer(host.peerLayer().firstConnection());
    ASSERT_NE(player, nullptr);
    appState.gameStarted.store(true);
    appState.realSpeedFactor.store(-1.0);
    player->ready = true;
    // The client's reader keeps the host's speed as the real one (one process: the same state).
    EXPECT_TRUE(pumpUntil([&] { return appState.realSpeedFactor.load() >= 0; }));
    EXPECT_FALSE(host.playersChanged) << "the names went with the first phase";
    appState.realSpeedFactor.store(-1.0);
    (void)client;
}

TEST_F(NetworkManagerTest, AServerOfAnotherVersionEndsTheJoin)
{
    for (const uint16_t version : {uint16_t(14), uint16_t(16)}) {
        SCOPED_TRACE(version);
        NetworkManager& client = joined(); // the host announced its own version on admission: the client stayed
        BitStream out;
        out.WriteBits(143, 8);
        out.Write(version);
        host.send(out, host.peerLayer().firstConnection(), 0, MessageReliability::reliable);
        ASSERT_TRUE(pumpUntil([&] { return client.joinFailed; }));
        EXPECT_FALSE(client.client || client.connected || client.peerLayer().isActive());
        ASSERT_TRUE(pumpUntil([&] { return host.playerCount() == 0; }));
    }
}

} // namespace
