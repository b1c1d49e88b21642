// A player joining a hosted game, with managers in one process on 127.0.0.1: names asked for and refused, empires
// chosen and given, the game set-up's version, the galaxy's progress and the host's galaxy transfers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_settings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/galaxy_transfer.h"
#include "net/internal/player_empires.h"
#include "net/internal/session_messages.h"
#include "tests/empire/empire_fixture.h"
#include "tests/net/loopback.h"
#include "tests/net/loopback_host.h"
#include "tests/support/log_capture.h"
#include "universe/galaxy.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"

namespace {

// Runs a host and its clients as managers in one process and steps them together by pumping, so a
// test asks on one side and waits until the answer shows on the other. A test gets its clients
// from joined(), sends through the game's own functions or through hand-written messages, and then
// checks the host's player records. Progress, session flags, the chat log and the galaxy are
// process-wide, shared by host and clients, so tests set them before acting and put them back
// afterwards. The name rules and the timer comparison are checked as plain functions without a
// session.
class SessionJoinTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nettest::registerLoopbackSuite();
        registerGalaxyTransferMessages();
        registerPlayerEmpireMessages();
    }

    void SetUp() override
    {
        port = nettest::openLoopbackHost(host, 4);
        // A failed assertion here keeps the test body from running, so no test tries to connect to
        // port 0.
        ASSERT_NE(port, 0);
    }
    // Tests leave values such as 0.75 in this process-wide progress; 1 marks it as finished again
    // for whichever test follows.
    void TearDown() override { appState.galaxyProgress.store(1.f); }

    NetworkManager& joined()
    {
        clients.push_back(std::make_unique<NetworkManager>());
        NetworkManager& client = *clients.back();
        // Counted before connecting, so the wait also works for later clients: with one player
        // present it ends at two. Both sides must agree, because tests go straight on to the
        // host's record of the new client.
        const size_t before = host.playerCount();
        EXPECT_TRUE(client.connectToServer("127.0.0.1", port));
        EXPECT_TRUE(pumpUntil([&] { return client.connected && host.playerCount() == before + 1; }));
        return client;
    }

    template <class Condition>
    bool pumpUntil(Condition&& condition)
    {
        return nettest::pumpUntil(host, clients, condition);
    }

    // The host's record of the client that joined as `index`-th.
    NetworkPlayer& recordOf(size_t index)
    {
        std::vector<PeerGuid> guids;
        // The index is a position in the order in which forEachPlayer visits the records; at()
        // throws if fewer players have joined.
        host.forEachPlayer([&](PeerGuid guid, const NetworkPlayer&) { guids.push_back(guid); });
        return *host.findPlayer(guids.at(index));
    }

    // A message from the host to one client, as the host's own code sends it.
    void sendFromHost(const BitStream& message, size_t clientIndex)
    {
        host.send(message, recordOf(clientIndex).guid, 0, MessageReliability::reliableOrdered);
    }

    uint16_t port = 0;
    NetworkManager host;
    // Held by pointer so that the references joined() returned stay valid when the vector grows.
    // Declared after the host, the clients are destroyed before it.
    std::vector<std::unique_ptr<NetworkManager>> clients;
};

TEST(PlayerNameRules, TheHostTrimsAndRefusesAsTheRulesSay)
{
    // "Server" is refused but "Servers" kept, so a reserved name counts only as a whole. A name of
    // spaces alone is refused because trimming leaves nothing of it.
    const struct {
        const wchar_t* asked;
        const wchar_t* kept; // empty: refused
    } cases[] = {
        {L" abc ", L"abc"},   {L"\tZed\r\n", L"Zed"}, {L"ab", L"ab"},        {L"Server", L""},
        {L"You", L""},        {L"   ", L""},          {L"a#b", L""},         {L"[QV] ace_99!", L"[QV] ace_99!"},
        {L"x\u00e9y", L""},   {L"a/b", L""},          {L"Servers", L"Servers"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptedPlayerName(c.asked), c.kept) << "asked: '" << std::string(c.asked, c.asked + wcslen(c.asked)) << "'";
}

TEST_F(SessionJoinTest, APlayersNewNameReachesTheHostAndAForbiddenOneIsRefusedToItsSender)
{
    qvtest::LogCapture log;
    NetworkManager& client = joined();
    NetworkPlayer& record = recordOf(0);
    const std::wstring oldName = record.name;

    setPlayerName(client, L"  Zed  ");
    // The client keeps the name as typed; the trimming shows only in the host's record.
    EXPECT_EQ(client.localPlayer.name, L"  Zed  ");
    ASSERT_TRUE(pumpUntil([&] { return record.name == L"Zed"; }));
    EXPECT_NE(log.text().find("Zed"), std::string::npos) << "the rename is logged";

    // Taken before the request, so that the rejection must have added a chat line of its own.
    const uint32_t chatBefore = lastChatId();
    setPlayerName(client, L"You");
    ASSERT_TRUE(pumpUntil([&] { return getChatLog(1).find(L"Your name has been rejected") != std::wstring::npos; }));
    EXPECT_EQ(record.name, L"Zed");
    EXPECT_GT(lastChatId(), chatBefore);
}

TEST_F(SessionJoinTest, TheFirstPlayerToAskForAnEmpireGetsItAndNobodyTakesItAfter)
{
    qvtest::GameEmpires empires;
    empire* red = empires.add(1, L"Red");
    empire* blue = empires.add(2, L"Blue");
    ASSERT_TRUE(red && blue);
    NetworkManager& first = joined();
    NetworkManager& second = joined();
    NetworkPlayer& firstRecord = recordOf(0);
    NetworkPlayer& secondRecord = recordOf(1);

    requestPlayEmpire(first, *red);
    ASSERT_TRUE(pumpUntil([&] { return firstRecord.empire == red; }));
    EXPECT_TRUE(red->playerControlled.load());
    EXPECT_EQ(red->getPlayerName(), firstRecord.name);

    // The second asks for the same empire, then for another: only the second request is granted.
    requestPlayEmpire(second, *red);
    // Both requests travel in order, so once blue is granted the host has already dealt with the
    // one for red, and the check of the first player's empire below is not too early.
    requestPlayEmpire(second, *blue);
    ASSERT_TRUE(pumpUntil([&] { return secondRecord.empire == blue; }));
    EXPECT_EQ(firstRecord.empire, red);
    // A player with an empire keeps it.
    requestPlayEmpire(first, *blue);
    // A refusal changes no state the test could wait for, so the condition is simply true and the
    // wait is a fixed number of calls.
    for (int i = 0; i < 20; ++i)
        pumpUntil([] { return true; });
    EXPECT_EQ(firstRecord.empire, red);
    EXPECT_EQ(secondRecord.empire, blue);
}

TEST_F(SessionJoinTest, AnEmpireThatIsNotAValidListedOneIsNeverGiven)
{
    qvtest::GameEmpires empires;
    empire* reserved = empires.add(3, L"Kept");
    reserved->setReserved(true);
    NetworkManager& client = joined();
    NetworkPlayer& record = recordOf(0);
    setGameSetting(L"SV_ALLOW_SPECTATORS", 0.f);
    // Empire 3 exists but is reserved; the test adds no empire under the other ids. The message is
    // written by hand because requestPlayEmpire needs an empire object, which those ids lack.
    for (const unsigned char id : {uint8_t(3), uint8_t(9), uint8_t(255), uint8_t(176)}) {
        BitStream out;
        out.WriteBits(119u, 8);
        out.WriteBits(unsigned(id), 8);
        client.send(out, unassignedGuid, 0, MessageReliability::reliableOrdered);
    }
    for (int i = 0; i < 20; ++i)
        pumpUntil([] { return true; });
    EXPECT_EQ(record.empire, nullptr);
    // The setting outlives the test, so it is switched on again for those that follow.
    setGameSetting(L"SV_ALLOW_SPECTATORS", 1.f);
}

TEST_F(SessionJoinTest, TheLoadingProgressOnlyGrows)
{
    joined();
    // Progress that only grows could never come down from a finished 1 to the 0.75 awaited below.
    appState.galaxyProgress.store(0.f);
    const float sent[] = {0.25f, 0.5f, 0.4f, -1.f, 0.75f};
    for (const float progress : sent) {
        BitStream out;
        out.WriteBits(121u, 8);
        out.Write(progress);
        sendFromHost(out, 0);
    }
    // The messages arrive in order, so 0.75 comes after the smaller 0.4 and the negative value
    // were handled. It is exact in binary, which makes comparing with == sound.
    ASSERT_TRUE(pumpUntil([] { return appState.galaxyProgress.load() == 0.75f; }));
}

TEST_F(SessionJoinTest, ASetUpOfAnotherVersionEndsTheWaitAndTheSession)
{
    qvtest::GameEmpires empires;
    joined();
    for (const uint16_t version : {uint16_t(14), uint16_t(16)}) {
        // Both values are set anew for each version: the first round leaves progress at 1 and the
        // session inactive, and the second would otherwise pass before its message was read.
        appState.galaxyProgress.store(0.f);
        appState.sessionActive.store(true);
        BitStream out;
        out.WriteBits(120u, 8);
        out.Write(12.5);
        out.Write(1.0);
        out.WriteBits(0u, 8); // no empires
        // The version follows the list of empires, so the reader gets to it only after the count,
        // here zero.
        out.Write(version);
        sendFromHost(out, 0);
        ASSERT_TRUE(pumpUntil([] { return appState.galaxyProgress.load() == 1.f; })) << version;
        EXPECT_FALSE(appState.sessionActive.load()) << version;
    }
    appState.sessionActive.store(false);
}

TEST_F(SessionJoinTest, TwoPlayersGetTheGalaxyAtOnceAndProcessingGoesOnAfterBoth)
{
    qvtest::GameEmpires empires;
    qvtest::LogCapture log;
    NetworkManager& first = joined();
    NetworkManager& second = joined();
    objGalaxy* galaxy = new objGalaxy(); // one world reference, dropped by its kill
    universeState.currentGalaxy = galaxy;
    appState.galaxyLive.store(false); // the host's game does not run yet: the transfers wait for it

    // Each asks twice, then for an empire on the same ordered channel: once the host gave the empires, it has read
    // every request. One transfer each.
    empire* red = empires.add(1, L"Red");
    empire* blue = empires.add(2, L"Blue");
    for (NetworkManager* client : {&first, &second}) {
        for (int i = 0; i < 2; ++i) {
            BitStream out;
            out.WriteBits(115u, 8);
            client->send(out, unassignedGuid, 0, MessageReliability::reliableOrdered);
        }
        requestPlayEmpire(*client, client == &first ? *red : *blue);
    }
    ASSERT_TRUE(pumpUntil([&] { return recordOf(0).empire && recordOf(1).empire; }));
    // Four requests were read but two transfers run: a repeated request starts no second one.
    EXPECT_EQ(host.galaxyTransfersRunning(), 2u);

    // Reset before the galaxy goes live, so that the 1 awaited next can only come from the
    // transfers released here.
    appState.galaxyProgress.store(0.f);
    appState.galaxyLive.store(true);
    ASSERT_TRUE(pumpUntil([&] { return host.galaxyTransfersRunning() == 0 && appState.galaxyProgress.load() == 1.f; }));
    host.stopGalaxyTransfers();
    const std::string text = log.text();
    size_t sending = 0;
    // Each transfer logs this line once, so the count shows how many were really started over the
    // whole test.
    for (size_t at = text.find("Sending galaxy...\n"); at != std::string::npos; at = text.find("Sending galaxy...\n", at + 1))
        ++sending;
    EXPECT_EQ(sending, 2u) << text;
    EXPECT_FALSE(isSystemProcessingPaused()) << "the last transfer resumes processing";

    appState.galaxyLive.store(false);
    // The shared pointer is cleared before the kill, so nothing can reach the dying galaxy through
    // it.
    universeState.currentGalaxy = nullptr;
    galaxy->kill(true);
}

} // namespace

namespace {

// The engine timer's real milliseconds count from the epoch: past 2^31 half of the time, and wrapping.
TEST(PeriodicTimes, ATimeIsDueByItsDistanceFromNowWhateverTheTimersValue)
{
    // Distances wrap at 2^32: from 0xFFFFFFF0 to 5 is 21 milliseconds, so the time is due, while
    // the reverse lies 21 ahead and is not. A time equal to now is due. So is 0 at 2232490844,
    // although that distance exceeds 2^31 and would be negative as a signed number.
    const struct {
        uint32_t now, when;
        bool due;
    } cases[] = {
        {100, 0, true},          {2232490844u, 0, true},           {2232490844u, 2232490844u, true},
        {2232490844u, 2232491844u, false}, {2232491845u, 2232491844u, true}, {5, 0xFFFFFFF0u, true},
        {0xFFFFFFF0u, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDue(c.now, c.when), c.due) << c.now << " " << c.when;
}

} // namespace
