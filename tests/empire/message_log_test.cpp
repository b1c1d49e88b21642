// The message log: only players keep one, it holds the newest 1001 entries, and a host hands each entry of a
// remote player's empire over the wire (message 131), texts cut to 100 units.
#include <gtest/gtest.h>

#include "app/session_state.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/log_capture.h"

using namespace qvtest;

namespace {

// Writes entries to an empire's message log and reads them back with getMessages, first locally
// and then across a fake network in one process. The fixture sets the game clock to 12.75 before
// each test, because addMiscMessage stamps entries from it, and puts it back to 0 afterwards. The
// network test keeps the bytes a host sends and feeds them to a client, whose player empire takes
// the entry into its own log.
class MessageLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setGameTime(12.75);
        player = game.add(1, L"Player", true);
        computer = game.add(2, L"Computer", false);
    }
    void TearDown() override { setGameTime(0); }

    GameEmpires game;
    empire *player = nullptr, *computer = nullptr;
};

TEST_F(MessageLog, KeepsTheNewest1001EntriesOfPlayersOnly)
{
    // Of 1500 entries the log keeps 1001, so numbers 0 to 498 are dropped and 499 is the oldest
    // left. Numbers go on counting and do not restart when old entries go.
    for (int i = 0; i < 1500; ++i) {
        player->addMiscMessage(L"entry " + std::to_wstring(i));
        computer->addMiscMessage(L"entry");
    }
    const std::vector<empire::Message> log = player->getMessages();
    ASSERT_EQ(log.size(), 1001u);
    EXPECT_EQ(log.front().text, L"entry 499");
    EXPECT_EQ(log.front().number, 499u);
    EXPECT_EQ(log.back().text, L"entry 1499");
    EXPECT_EQ(log.back().time, 12) << "now, in whole seconds";
    EXPECT_TRUE(computer->getMessages().empty());
    player->addMessage(L"dated", "war", 3, 40.5);
    EXPECT_EQ(player->getMessages().back().time, 40.5);
}

// A host may send any clock: one beyond 32 bits of whole seconds stamps the bound.
TEST_F(MessageLog, AClockBeyondThirtyTwoBitsStampsItsBound)
{
    for (const double clock : {1.58e29, -3e12}) {
        setGameTime(clock);
        player->addMiscMessage(L"far");
        EXPECT_EQ(player->getMessages().back().time, clock > 0 ? 2147483647.0 : -2147483648.0) << clock;
    }
}

TEST_F(MessageLog, AHostSendsEachEntryToTheRemotePlayer)
{
    std::vector<FakeNetwork::ToPlayer> sent;
    {
        // The inner block ends the host's fake before the client's is made, since both use the
        // same global links and the destructor clears them. The messages are copied out because
        // they go with the host.
        FakeNetwork host(false, true);
        player->addMiscMessage(L"local only");
        EXPECT_TRUE(host.toPlayers.empty()) << "the host's own player reads the log itself";
        host.remotePlayers.insert(player);
        player->addMessage(std::wstring(150, L'x'), "research", 2, 30);
        sent = host.toPlayers;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].player, player);

    FakeNetwork client(true, false);
    empire* mine = game.add(3, L"Mine", true);
    setPlayerEmpire(mine);
    ASSERT_TRUE(deliverToClient(sent[0].bytes));
    const empire::Message got = mine->getMessages().back();
    EXPECT_EQ(got.text, std::wstring(100, L'x'));
    EXPECT_EQ(got.category, "research");
    EXPECT_EQ(got.priority, 2);
    EXPECT_EQ(got.time, 30);
    setPlayerEmpire(nullptr);
    EXPECT_FALSE(deliverToClient(sent[0].bytes)) << "a client without an empire ignores it";
    setPlayerEmpire(mine);
    // Each shorter prefix, from the first byte alone, must be dropped and leave the log with the
    // one entry delivered above.
    for (size_t cut = 1; cut < sent[0].bytes.size(); ++cut) {
        LogCapture log;
        EXPECT_FALSE(deliverToClient(Bytes(sent[0].bytes.begin(), sent[0].bytes.begin() + cut))) << cut;
    }
    EXPECT_EQ(mine->getMessages().size(), 1u);
    setPlayerEmpire(nullptr);
}

} // namespace
