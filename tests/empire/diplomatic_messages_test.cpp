// War and peace between empires, diplomatic messages and their answers, and message 132 between a client and the
// host.
#include <gtest/gtest.h>

#include "empire/diplomacy/internal/diplomacy_strings.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/diplomatic_messages.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"
#include "tests/support/log_capture.h"

namespace qvtest {
namespace {

// Both relation records and both masks, as one view of a pair.
struct PairView {
    bool aAtWar, bAtWar, aSeesEnemy, bSeesEnemy, aAllied, bAllied;
    bool operator==(const PairView&) const = default;
};

PairView viewOf(empire& a, empire& b)
{
    return {a.getRelation(&b).atWar, b.getRelation(&a).atWar, a.isEnemy(&b), b.isEnemy(&a),
            a.getRelation(&b).allied, b.getRelation(&a).allied};
}

constexpr PairView atWar{true, true, true, true, false, false};
constexpr PairView atPeace{false, false, false, false, false, false};
constexpr PairView allies{false, false, false, false, true, true};

class Diplomacy : public ::testing::Test {
protected:
    Diplomacy()
    {
        a = game.add(1, L"Vask");
        b = game.add(2, L"Tellin", true);
        c = game.add(3, L"Orrim");
        loadDiplomacyStrings(data.write("d.txt", "Topic: War\nMood: Neutral\nAttitude: Neutral\n"
                                                  "Response: War on [otherEmpire]!\n"
                                                  "Topic: Acceptance\nMood: Neutral\nAttitude: Evil\n"
                                                  "Response: [thisEmpire] agrees.\n"
                                                  "Topic: Peace Treaty\nMood: Neutral\nAttitude: Neutral\n"
                                                  "Response: Peace?\n"));
    }
    ~Diplomacy() override { clearDiplomacyStrings(); }

    std::vector<std::wstring> logOf(const empire& e) const
    {
        std::vector<std::wstring> texts;
        for (const empire::Message& m : e.getMessages())
            texts.push_back(m.text);
        return texts;
    }

    DataFolder data;
    GameEmpires game;
    empire *a, *b, *c;
};

TEST_F(Diplomacy, WarAndPeaceChangeBothRecordsAndBothMasks)
{
    a->setAllied(b, true);
    EXPECT_EQ(viewOf(*a, *b), allies);
    a->setEnemy(b, true);
    EXPECT_EQ(viewOf(*a, *b), atWar) << "war ends an alliance";
    EXPECT_EQ(viewOf(*a, *c), atPeace) << "nobody else is touched";
    b->setEnemy(a, false);
    EXPECT_EQ(viewOf(*a, *b), atPeace) << "after peace, ships no longer see an enemy";
    a->setEnemy(b, true);
    b->setAllied(a, true);
    EXPECT_EQ(viewOf(*a, *b), allies) << "allies are at peace, masks included";
    a->setEnemy(nullptr, true);
    a->setEnemy(a, true);
    a->setAllied(nullptr, true);
    EXPECT_FALSE(a->isEnemy(a)) << "an empire is never its own enemy";
}

TEST_F(Diplomacy, ADeclarationStartsTheWarOnDeliveryAndTheAnswerOfPeaceEndsIt)
{
    sendDiplomaticMessage(*a, b, DT_War, DM_Neutral, DA_Neutral, nullptr);
    EXPECT_EQ(viewOf(*a, *b), atPeace) << "nothing happens before the receiver's update";
    b->update(0.1f);
    EXPECT_EQ(viewOf(*a, *b), atWar);
    ASSERT_EQ(logOf(*b).size(), 2u) << "the notice, then the war it started";
    EXPECT_EQ(logOf(*b)[1].find(L"#link:h:emp:1##EM_WarWith"), 0u);
    EXPECT_EQ(logOf(*b)[0], L"#link:e1#The #c:" + [&] {
        wchar_t hex[16];
        std::swprintf(hex, 16, L"%X#", unsigned(a->color));
        return std::wstring(hex);
    }() + L"Vask#c# Empire has sent us a message:#link# War on Tellin!");
    ASSERT_EQ(b->diplomaticInbox.size(), 1u) << "an unanswered message waits";
    b->update(0.1f);
    EXPECT_EQ(b->diplomaticInbox.size(), 1u);

    sendDiplomaticMessage(*a, b, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    b->update(0.1f);
    ASSERT_EQ(b->diplomaticInbox.size(), 2u);
    b->diplomaticInbox[0]->finish();
    b->diplomaticInbox[1]->setResponse(true);
    b->diplomaticInbox[1]->finish();
    b->update(0.1f);
    EXPECT_TRUE(b->diplomaticInbox.empty());
    EXPECT_EQ(viewOf(*a, *b), atPeace) << "accepted peace ends the war in the flags and the masks";
    EXPECT_EQ(logOf(*b).back(), L"Vask agrees.");
}

TEST_F(Diplomacy, OtherTopicsOnlyPostTheNoticeAndComputerEmpiresKeepNoLog)
{
    sendDiplomaticMessage(*b, a, DT_Greetings, DM_Neutral, DA_Neutral, nullptr);
    sendDiplomaticMessage(*a, b, DT_Greetings, DM_Neutral, DA_Neutral, nullptr);
    sendDiplomaticMessage(*a, nullptr, DT_War, DM_Neutral, DA_Neutral, nullptr);
    a->update(0.1f);
    b->update(0.1f);
    EXPECT_TRUE(b->diplomaticInbox.empty());
    EXPECT_TRUE(logOf(*a).empty());
    ASSERT_EQ(logOf(*b).size(), 1u);
    EXPECT_NE(logOf(*b)[0].find(L"Empire has sent us a message:#link# "), std::wstring::npos)
        << "a topic without text still posts its notice";
}

// Message 132: the host trusts no sender but the player's own empire.
TEST_F(Diplomacy, TheHostTakesAMessageOnlyFromTheEmpireItNames)
{
    CommandLoopback client;
    client.client = true;
    sendDiplomaticMessage(*c, a, DT_War, DM_Neutral, DA_Neutral, nullptr);
    client.client = false;
    ASSERT_EQ(client.sent.size(), 1u) << "a client's message goes to the host, as sent by the calling empire";
    c->update(0.1f);
    EXPECT_EQ(viewOf(*c, *a), atPeace) << "nothing happens on the client";
    const Bytes sent = client.sent[0].bytes;
    LogCapture log;
    EXPECT_FALSE(deliverToHost(sent, b)) << "the player of another empire";
    EXPECT_FALSE(deliverToHost(sent, nullptr)) << "a player without an empire: dropped unread";
    EXPECT_FALSE(deliverToHost(Bytes(sent.begin(), sent.end() - 1), c)) << "cut short";
    EXPECT_EQ(log.lines().size(), 2u) << log.text();
    a->update(0.1f);
    EXPECT_EQ(viewOf(*c, *a), atPeace);
    EXPECT_TRUE(deliverToHost(sent, c));
    a->update(0.1f);
    EXPECT_EQ(viewOf(*c, *a), atWar) << "nobody remote plays the receiver: it hears it on the host";
}

TEST_F(Diplomacy, TheHostPassesAMessageOnToThePlayerOfTheReceiver)
{
    FakeNetwork network(false, true);
    network.remotePlayers.insert(b);
    sendDiplomaticMessage(*a, b, DT_War, DM_Neutral, DA_Neutral, nullptr);
    EXPECT_EQ(viewOf(*a, *b), atWar) << "the host starts the war at once";
    // The war's entry in the player's log goes first, as the host starts the war before it passes the message on.
    ASSERT_EQ(network.toPlayers.size(), 2u);
    EXPECT_EQ(network.toPlayers[0].bytes.front(), 131) << "the log entry of the war";
    network.toPlayers.erase(network.toPlayers.begin());
    EXPECT_EQ(network.toPlayers[0].player, b);
    sendDiplomaticMessage(*a, c, DT_Greetings, DM_Neutral, DA_Neutral, nullptr);
    EXPECT_EQ(network.toPlayers.size(), 1u) << "a computer empire hears it on the host";

    network.client = true; // the receiving player's machine
    network.server = false;
    setPlayerEmpire(b);
    EXPECT_TRUE(deliverToClient(network.toPlayers[0].bytes));
    b->runJobs();
    ASSERT_EQ(b->diplomaticInbox.size(), 1u);
    EXPECT_EQ(b->diplomaticInbox[0]->from, a);
    EXPECT_EQ(b->diplomaticInbox[0]->topic, DT_War);
    EXPECT_FALSE(deliverToClient({132, 1})) << "cut short";
}

} // namespace
} // namespace qvtest
