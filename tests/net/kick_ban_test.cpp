// A host's hand on its players on 127.0.0.1: kicking with a ban on a clock the test moves, the console's list of
// players, and the network statistics table.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/config_settings.h"
#include "app/game_speed.h"
#include "controls/console.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/session_messages.h"
#include "net/internal/stats_table.h"
#include "tests/net/loopback.h"
#include "tests/net/loopback_host.h"
#include "tests/support/log_capture.h"

class KickBanTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nettest::registerLoopbackSuite();
    }

    void SetUp() override
    {
        port = nettest::openLoopbackHost(host, 4);
        ASSERT_NE(port, 0);
    }
    // A kicked client hears its server go, which stops its game clock.
    void TearDown() override { setGameSpeed(1.0); }

    template <class Condition>
    bool pumpUntil(Condition&& condition)
    {
        return nettest::pumpUntil(host, clients, condition);
    }

    NetworkManager& newClient()
    {
        clients.push_back(std::make_unique<NetworkManager>());
        return *clients.back();
    }

    // Whether the client (again) became a player of the host; false when the host refused it.
    bool join(NetworkManager& client)
    {
        const size_t before = host.playerCount();
        EXPECT_TRUE(client.connectToServer("127.0.0.1", port));
        EXPECT_TRUE(pumpUntil([&] { return client.joinFailed || host.playerCount() == before + 1; }));
        return !client.joinFailed && host.playerCount() == before + 1;
    }

    // The id of the only player's record.
    uint32_t onlyPlayerId()
    {
        uint32_t id = 0;
        host.forEachPlayer([&id](PeerGuid, const NetworkPlayer& player) { id = player.id; });
        return id;
    }

    uint16_t port = 0;
    // The host's clock: the ban expiry reads it, nothing else moves it.
    std::atomic<uint64_t> now{1000};
    NetworkManager host{[this] { return now.load(); }};
    std::vector<std::unique_ptr<NetworkManager>> clients;
};

namespace {

struct KickCase {
    const char* name;
    void (NetworkManager::*kick)(uint32_t playerId);
    const char* logLine; // after the player's name
    const wchar_t* chatSuffix;
    bool admittedAfterAMinute;
};

const KickCase kickCases[] = {
    {"kickAndTempBan", &NetworkManager::kickAndTempBan, " has been kicked (and banned for 60 seconds)\n",
     L" has been kicked", true},
    {"kickAndBan", &NetworkManager::kickAndBan, " has been kicked and banned\n", L" has been kicked and banned", false},
};

TEST_F(KickBanTest, AKickedPlayerIsRefusedForItsBanAndATemporaryBanEnds)
{
    for (const KickCase& c : kickCases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture log;
        NetworkManager& client = newClient();
        ASSERT_TRUE(join(client));
        const uint32_t id = onlyPlayerId();
        std::wstring name;
        host.forEachPlayer([&name](PeerGuid, const NetworkPlayer& player) { name = player.name; });

        const uint32_t chatBefore = lastChatId();
        (host.*c.kick)(id);
        EXPECT_EQ(host.playerCount(), 0u) << "the record goes at once";
        EXPECT_TRUE(host.playersChanged);
        EXPECT_NE(log.text().find(std::string(name.begin(), name.end()) + c.logLine), std::string::npos)
            << log.text();
        EXPECT_EQ(lastChatId(), chatBefore + 1);
        EXPECT_EQ(getChatLog(1), name + c.chatSuffix);
        ASSERT_TRUE(pumpUntil([&] { return !client.connected; })) << "the kicked player's connection ends";

        // Refused until the ban's minute is over; then the temporary ban lets the player in, the other never.
        for (const uint64_t later : {uint64_t(0), NetworkManager::tempBanMs - 1}) {
            now = 1000 + later;
            EXPECT_FALSE(join(client)) << "after " << later << " ms";
            EXPECT_EQ(host.playerCount(), 0u);
        }
        now = 1000 + NetworkManager::tempBanMs;
        EXPECT_EQ(join(client), c.admittedAfterAMinute);
        now = 1000 + 100 * NetworkManager::tempBanMs;
        EXPECT_EQ(join(newClient()), c.admittedAfterAMinute) << "a ban for good outlasts any time";

        // The next case starts from no player and no ban.
        host.shutdown();
        clients.clear();
        now = 1000;
        host.openServer(port);
        ASSERT_TRUE(host.server);
    }
}

// As when a player leaves: the computer takes the kicked player's empire over, which has no player after.
TEST_F(KickBanTest, AKickedPlayersEmpireGoesToTheComputer)
{
    createSpecialEmpires();
    empire* played = addEmpire(2);
    ASSERT_NE(played, nullptr);
    played->playerControlled.store(true);
    played->setPlayerName(L"Kicked");
    NetworkManager& client = newClient();
    ASSERT_TRUE(join(client));
    PeerGuid guid = unassignedGuid;
    host.forEachPlayer([&guid](PeerGuid g, const NetworkPlayer&) { guid = g; });
    host.getPlayer(guid).empire = played;
    host.kickAndTempBan(onlyPlayerId());
    EXPECT_FALSE(played->playerControlled.load());
    EXPECT_EQ(played->getPlayerName(), L"");
    clearEmpires();
}

TEST_F(KickBanTest, AnIdNoRecordHasChangesNothing)
{
    NetworkManager& client = newClient();
    ASSERT_TRUE(join(client));
    const uint32_t unknown = onlyPlayerId() + 1000;
    for (const KickCase& c : kickCases) {
        SCOPED_TRACE(c.name);
        qvtest::LogCapture log;
        const uint32_t chatBefore = lastChatId();
        host.playersChanged = false;
        (host.*c.kick)(unknown);
        EXPECT_EQ(host.playerCount(), 1u);
        EXPECT_FALSE(host.playersChanged);
        EXPECT_EQ(lastChatId(), chatBefore);
        EXPECT_EQ(log.text().find("has been kicked"), std::string::npos) << log.text();
    }
    EXPECT_TRUE(join(newClient())) << "no address was banned";
    EXPECT_TRUE(client.connected);
}

TEST_F(KickBanTest, TheListNamesEachPlayerOnAHostAndThePingOnAClient)
{
    NetworkManager& client = newClient();
    ASSERT_TRUE(join(client));
    const uint32_t id = onlyPlayerId();
    clearConsoleLines();
    host.listPlayers();
    client.listPlayers();
    const std::vector<std::wstring> lines = consoleLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::wstring player = std::to_wstring(id) + L": Player ";
    EXPECT_EQ(lines[0].rfind(player, 0), 0u) << "a player without an empire";
    EXPECT_TRUE(lines[0].ends_with(L"ms) (spectating)"));
    EXPECT_EQ(lines[1].rfind(L"Ping: ", 0), 0u);
    EXPECT_TRUE(lines[1].ends_with(L"ms"));
}

// The host's table while a large reliable message waits for its answer, then after the answer came.
TEST_F(KickBanTest, TheStatisticsTableKeepsItsNineRowsAndChangesItsFigures)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    ASSERT_NE(device, nullptr);
    irr::gui::IGUITable* table = device->getGUIEnvironment()->addTable(irr::core::recti(0, 0, 400, 250));
    table->addColumn(L"Category");
    table->addColumn(L"Avg(ms)");

    fillStatsTable(host, table);
    EXPECT_EQ(table->getRowCount(), 0) << "nothing without a connection";

    NetworkManager& client = newClient();
    ASSERT_TRUE(join(client));
    sendChat(host, std::wstring(6000, L'x'), unassignedGuid);
    host.update(); // sends, and counts what waits for an answer; no answer can have come within it
    fillStatsTable(host, table);
    const std::vector<std::wstring> names = {L"Ping (ms)",         L"Congestion limit bps", L"Bandwidth limit bps",
                                             L"Send messages",     L"Send buffer bytes",    L"Resend messages",
                                             L"Resend buffer bytes", L"Packet Loss %",      L"Packet Loss Avg%"};
    const auto column = [table](irr::u32 cell) {
        std::vector<std::wstring> texts;
        for (irr::s32 row = 0; row < table->getRowCount(); ++row)
            texts.emplace_back(table->getCellText(row, cell));
        return texts;
    };
    ASSERT_EQ(column(0), names);
    const std::vector<std::wstring> busy = column(1);
    EXPECT_EQ(busy[1], L"n/a") << "no bandwidth limit, so no congestion limit";
    EXPECT_EQ(busy[2], L"n/a");
    const double waiting = std::stod(busy[4]) + std::stod(busy[6]);
    EXPECT_GE(waiting, 12000.0) << "the line's bytes are queued or in flight";

    ASSERT_TRUE(pumpUntil([&] {
        fillStatsTable(host, table);
        return column(1)[3] == L"0" && column(1)[5] == L"0";
    })) << "every message was answered";
    EXPECT_EQ(column(0), names) << "the first column stays as it was";
    EXPECT_EQ(column(1)[4], L"0");
    EXPECT_EQ(column(1)[6], L"0");
    EXPECT_TRUE(column(1)[8].ends_with(L"%"));
    device->drop();
}

}
