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
#include "foundation/markup_text.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/session_messages.h"
#include "tests/net/loopback.h"
#include "tests/net/loopback_host.h"
#include "tests/support/log_capture.h"

class NetworkManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nettest::registerLoopbackSuite();
    }

    void SetUp() override
    {
        port = nettest::openLoopbackHost(host, 3);
        ASSERT_NE(port, 0);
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

    // Joined, once the host's notice of the arrival has reached the host's log and every player before it: a chat
    // test then counts only its own lines.
    NetworkManager& joinedAndAnnounced()
    {
        const uint32_t before = lastChatId();
        const size_t others = host.playerCount();
        NetworkManager& client = joined();
        EXPECT_TRUE(pumpUntil([&] { return lastChatId() == before + 1 + others; }));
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

// The newest `count` lines of the chat log, oldest first.
std::vector<std::wstring> newestChatLines(unsigned count)
{
    std::vector<std::wstring> lines;
    const std::wstring joined = getChatLog(count);
    for (size_t at = 0;;) {
        const size_t next = joined.find(L"#r#\n", at);
        lines.push_back(joined.substr(at, next == std::wstring::npos ? next : next - at));
        if (next == std::wstring::npos)
            return lines;
        at = next + 4;
    }
}

// The text behind a line's player prefix, as it travelled (markup and all).
std::wstring behindPrefix(const std::wstring& line)
{
    const size_t at = line.find(L"#c#: ");
    return at == std::wstring::npos ? line : line.substr(at + 5);
}

std::wstring shown(const std::wstring& line)
{
    std::wstring plain;
    stripMarkup(0, line, plain);
    return plain;
}

// Whoever types it, "a#b" travels and is kept as "a##b" and shows as typed in the speaker's, the host's and the
// listener's log (one process here: one log, three lines).
TEST_F(NetworkManagerTest, ATypedMarkShowsAsTypedInEveryLog)
{
    NetworkManager& first = joinedAndAnnounced();
    NetworkManager& second = joinedAndAnnounced();
    for (NetworkManager* speaker : {&first, &host}) {
        SCOPED_TRACE(speaker == &host ? "host speaks" : "client speaks");
        qvtest::LogCapture log;
        const uint32_t before = lastChatId();
        sendLocalChat(*speaker, L"a#b");
        ASSERT_TRUE(pumpUntil([&] { return lastChatId() == before + 3; }));
        for (const std::wstring& line : newestChatLines(3)) {
            EXPECT_EQ(line.rfind(L"#c:ddd#", 0), 0u) << "named in grey: no empire, no lobby";
            EXPECT_EQ(behindPrefix(line), L"a##b");
            EXPECT_EQ(shown(line).substr(shown(line).find(L": ")), L": a#b");
        }
        if (speaker != &host) {
            EXPECT_NE(log.text().find("> a##b\n"), std::string::npos) << log.text();
        }
    }
    (void)second;
}

// A modified client writes 113 itself. The host relays what came, cut to 255 units, with each '#' that is not one
// of a pair doubled and control characters as spaces: the host's and the listener's lines show the text literally.
TEST_F(NetworkManagerTest, TheHostRelaysARawClientsTextSoThatItShowsLiterally)
{
    const std::wstring y254(254, L'y');
    const struct {
        const char* what;
        std::u16string sent;
        std::wstring relayed;
    } cases[] = {
        {"undoubled colour", u"#c:f00#x", L"##c:f00##x"},
        {"fake server line", u"#c:red#Server#c#: hi", L"##c:red##Server##c##: hi"},
        {"a pair stays", u"a##b", L"a##b"},
        {"odd run", u"###", L"####"},
        {"trailing mark", u"x#", L"x##"},
        {"line feed and escape", u"a\nServer: b\x1b[2J\t\x85", L"a Server: b [2J  "},
        {"300 units", std::u16string(300, u'y'), std::wstring(255, L'y')},
        {"the cut splits a pair", std::u16string(254, u'y') + u"##z", y254 + L"##"},
        {"the cut keeps a surrogate pair whole", std::u16string(254, u'y') + u"\U0001F600", y254},
        {"a whole surrogate pair", u"\U0001F600", L"\U0001F600"},
        {"half a pair", u"a\xD800", L"a\xFFFD"},
    };
    NetworkManager& speaker = joinedAndAnnounced();
    NetworkManager& listener = joinedAndAnnounced();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::LogCapture log;
        const uint32_t before = lastChatId();
        BitStream out;
        out.WriteBits(113, 8);
        for (const char16_t unit : c.sent) {
            const uint8_t bytes[2] = {uint8_t(unit & 0xFF), uint8_t(unit >> 8)};
            out.Write(bytes, 2);
        }
        speaker.send(out, unassignedGuid, 100, MessageReliability::reliableOrdered);
        ASSERT_TRUE(pumpUntil([&] { return lastChatId() == before + 2; })) << "the host's line and the listener's";
        for (const std::wstring& line : newestChatLines(2)) {
            EXPECT_EQ(line.rfind(L"#c:ddd#Player ", 0), 0u) << "the host's prefix";
            EXPECT_EQ(behindPrefix(line), c.relayed);
        }
        for (const char byte : log.text())
            EXPECT_TRUE(byte == '\n' || uint8_t(byte) >= 0x20) << "a control character reached the log";
        EXPECT_EQ(log.text().find("\nServer"), std::string::npos);
    }
    (void)listener;
}

// Too short to hold one unit: dropped by the host, and the next line still comes through.
TEST_F(NetworkManagerTest, AChatMessageWithoutAUnitIsDropped)
{
    NetworkManager& speaker = joinedAndAnnounced();
    const uint32_t before = lastChatId();
    for (const int extraBits : {0, 8}) { // whole bytes travel: 15 bits would arrive as 16
        BitStream out;
        out.WriteBits(113, 8);
        if (extraBits > 0)
            out.WriteBits(0x7F, unsigned(extraBits));
        speaker.send(out, unassignedGuid, 100, MessageReliability::reliableOrdered);
    }
    sendLocalChat(speaker, L"after");
    ASSERT_TRUE(pumpUntil([&] { return lastChatId() >= before + 2; }));
    EXPECT_EQ(lastChatId(), before + 2) << "the speaker's own line and the host's, nothing for the short ones";
    EXPECT_EQ(behindPrefix(newestChatLines(1).front()), L"after");
}

TEST(ChatLog, KeepsTheNewestHundredLinesAndListsThemOldestFirst)
{
    for (int i = 0; i < 101; ++i)
        appendChatLog(L"line " + std::to_wstring(i));
    std::wstring all;
    for (int i = 1; i <= 100; ++i)
        all += (i == 1 ? L"" : L"#r#\n") + (L"line " + std::to_wstring(i));
    const struct {
        unsigned count;
        std::wstring expected;
    } cases[] = {
        {0, all},
        {100, all},
        {101, all},
        {1000, all},
        {1, L"line 100"},
        {2, L"line 99#r#\nline 100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getChatLog(c.count), c.expected) << c.count;
}

TEST(ChatPrefix, WithoutAnEmpireOrALobbyThePlayerIsGrey)
{
    EXPECT_EQ(chatPrefix(L"Ann", nullptr, 7), L"#c:ddd#Ann#c#: ");
    EXPECT_EQ(chatPrefix(L"A#c:f00#", nullptr, 7), L"#c:ddd#A##c:f00###c#: ") << "a name never starts markup";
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
