// War and peace between empires, diplomatic messages and their answers, and message 132 between a client and the
// host.
#include <gtest/gtest.h>

#include <optional>

#include "empire/diplomacy/internal/diplomacy_strings.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/diplomatic_messages.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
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
                                                  "Topic: Refusal\nMood: Neutral\nAttitude: Evil\n"
                                                  "Response: [thisEmpire] refuses.\n"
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

    b->runJobs();
    ASSERT_EQ(b->diplomaticInbox.size(), 1u) << "the host's copy of what the player was told";
    b->diplomaticInbox.clear();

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

// Message 132 as a client's machine writes it: the IDs and the topic, then the answered topic when given and the
// bit when given.
CommandLoopback::Sent clientMessage(uint8_t from, uint8_t to, int32_t topic, std::optional<int32_t> answered,
                                    std::optional<bool> bit)
{
    BitStream out;
    out.Write(uint8_t(132));
    out.Write(from);
    out.Write(to);
    out.Write(topic);
    if (answered)
        out.Write(*answered);
    if (bit)
        out.WriteBit(*bit);
    return {Bytes(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()), out.GetNumberOfBitsUsed(), nullptr};
}

// A host whose computer empire Vask (1) deals with Tellin (2), whom a remote player plays; Orrim (3) is another
// computer empire. The messages come from the players' machines.
class HostDiplomacy : public Diplomacy {
protected:
    HostDiplomacy() : network(false, true)
    {
        network.remotePlayers.insert(b);
        registerEmpireMessages();
    }

    // Settles every queued delivery and empties the inboxes; Vask and Tellin at war or at peace.
    void resetPair(bool war)
    {
        for (empire* e : {a, b, c}) {
            e->runJobs();
            e->diplomaticInbox.clear();
        }
        a->setEnemy(b, war);
        network.toPlayers.clear();
    }
    // Vask asks Tellin's player for peace; the host's update of Tellin files its copy of the request.
    void askTellinForPeace()
    {
        sendDiplomaticMessage(*a, b, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
        b->runJobs();
    }
    // The answers posted in Tellin's log, which its player reads.
    std::vector<std::wstring> answersOfTellin() const
    {
        std::vector<std::wstring> answers;
        for (const std::wstring& text : logOf(*b))
            if (text == L"Vask agrees." || text == L"Vask refuses.")
                answers.push_back(text);
        return answers;
    }
    // The topics in Vask's inbox, once its jobs have run.
    std::vector<int32_t> heardByVask() const
    {
        a->runJobs();
        std::vector<int32_t> topics;
        for (const auto& message : a->diplomaticInbox)
            topics.push_back(message->topic);
        return topics;
    }

    FakeNetwork network;
};

struct WireCase {
    const char* name;
    bool startAtWar;
    bool peaceAsked; // Vask asked Tellin's player for peace first
    CommandLoopback::Sent message;
    uint8_t playerOf; // the ID of the empire whose player sent the message
    bool taken;
    PairView atOnce;     // Vask and Tellin as the message leaves them
    PairView afterwards; // after both empires' updates
    std::vector<std::wstring> answers;
    std::vector<int32_t> heardByVask;
};

// Each message, whole, from its player; and every cut of the messages the host takes, which changes nothing.
TEST_F(HostDiplomacy, EveryWireFormOfAClientsMessage)
{
    const std::vector<WireCase> cases = {
        {"peace asked, then accepted: the war ends with the answer", true, true,
         clientMessage(2, 1, DT_Accept, DT_Peace, true), 2, true, atWar, atPeace, {L"Vask agrees."}, {DT_Accept}},
        {"peace asked, then refused: still at war", true, true, clientMessage(2, 1, DT_Reject, DT_Peace, false), 2,
         true, atWar, atWar, {L"Vask refuses."}, {DT_Reject}},
        {"war declared: at war at once", false, false, clientMessage(2, 1, DT_War, std::nullopt, false), 2, true,
         atWar, atWar, {}, {DT_War}},
        {"peace asked by the player waits for the answer", true, false,
         clientMessage(2, 1, DT_Peace, std::nullopt, true), 2, true, atWar, atWar, {}, {DT_Peace}},
        {"an acceptance of a peace never asked", true, false, clientMessage(2, 1, DT_Accept, DT_Peace, true), 2,
         false, atWar, atWar, {}, {}},
        {"an acceptance of a war never declared", true, true, clientMessage(2, 1, DT_Accept, DT_War, true), 2, false,
         atWar, atWar, {}, {}},
        {"an acceptance by Orrim, of whom Vask asked nothing", true, true,
         clientMessage(3, 1, DT_Accept, DT_Peace, true), 3, false, atWar, atWar, {}, {}},
        {"Tellin's acceptance from Orrim's player", true, true, clientMessage(2, 1, DT_Accept, DT_Peace, true), 3,
         false, atWar, atWar, {}, {}},
        {"an acceptance marked refused", true, true, clientMessage(2, 1, DT_Accept, DT_Peace, false), 2, false,
         atWar, atWar, {}, {}},
        {"an answer naming no topic", true, true, clientMessage(2, 1, DT_Accept, DT_Count, true), 2, false, atWar,
         atWar, {}, {}},
        {"a war marked to wait", false, false, clientMessage(2, 1, DT_War, std::nullopt, true), 2, false, atPeace,
         atPeace, {}, {}},
        {"a peace marked to take effect at once", true, false, clientMessage(2, 1, DT_Peace, std::nullopt, false), 2,
         false, atWar, atWar, {}, {}},
    };
    LogCapture log;
    for (const WireCase& row : cases) {
        SCOPED_TRACE(row.name);
        empire* player = getEmpireByID(row.playerOf);
        const auto start = [&] {
            resetPair(row.startAtWar);
            if (row.peaceAsked)
                askTellinForPeace();
        };
        const size_t answersBefore = answersOfTellin().size();
        if (row.taken) {
            for (size_t bits = 0; bits < row.message.bits; ++bits) {
                start();
                EXPECT_FALSE(CommandLoopback::deliver(row.message, player, bits)) << "a cut at bit " << bits;
                b->update(0.1f);
                ASSERT_EQ(viewOf(*a, *b), row.startAtWar ? atWar : atPeace) << "a cut at bit " << bits;
                ASSERT_TRUE(heardByVask().empty()) << "a cut at bit " << bits;
            }
        }
        start();
        EXPECT_EQ(CommandLoopback::deliver(row.message, player), row.taken);
        EXPECT_EQ(viewOf(*a, *b), row.atOnce);
        b->update(0.1f);
        EXPECT_EQ(viewOf(*a, *b), row.afterwards);
        const std::vector<std::wstring> answers = answersOfTellin();
        EXPECT_EQ(std::vector<std::wstring>(answers.begin() + long(answersBefore), answers.end()), row.answers);
        EXPECT_EQ(heardByVask(), row.heardByVask);
        if (row.peaceAsked && !row.taken) {
            ASSERT_EQ(b->diplomaticInbox.size(), 1u);
            EXPECT_FALSE(b->diplomaticInbox[0]->finished) << "the request still waits for the player's answer";
        }
    }
}

// The host's copy of a message to a remote player is what the player's answer is checked against: answered once,
// it is gone, and the same answer again is a forgery.
TEST_F(HostDiplomacy, AMessageIsAnsweredOnce)
{
    resetPair(true);
    askTellinForPeace();
    ASSERT_EQ(network.toPlayers.size(), 1u);
    EXPECT_EQ(network.toPlayers[0].bytes, (Bytes{132, 1, 0, 0, 0, DT_Peace})) << "the player is told";
    const CommandLoopback::Sent refusal = clientMessage(2, 1, DT_Reject, DT_Peace, false);
    LogCapture log;
    EXPECT_TRUE(CommandLoopback::deliver(refusal, b));
    EXPECT_FALSE(CommandLoopback::deliver(refusal, b)) << "answered already";
    EXPECT_FALSE(CommandLoopback::deliver(clientMessage(2, 1, DT_Accept, DT_Peace, true), b))
        << "a second thought comes too late";
    b->update(0.1f);
    EXPECT_TRUE(b->diplomaticInbox.empty());
    EXPECT_EQ(viewOf(*a, *b), atWar);
    EXPECT_EQ(log.lines().size(), 2u) << log.text();
}

// A message from the network is heard in its plain form: on the host by a receiver nobody remote plays, on a client
// by its player's empire; either may answer it from the inbox.
TEST_F(HostDiplomacy, AMessageFromTheNetworkIsQueuedAndPostedInItsPlainForm)
{
    network.remotePlayers.clear(); // Tellin is the host's own player
    resetPair(true);
    EXPECT_TRUE(CommandLoopback::deliver(clientMessage(3, 2, DT_Peace, std::nullopt, true), c));
    b->runJobs();
    ASSERT_EQ(b->diplomaticInbox.size(), 1u);
    EXPECT_EQ(b->diplomaticInbox[0]->from, c);
    EXPECT_EQ(b->diplomaticInbox[0]->topic, DT_Peace);
    EXPECT_EQ(logOf(*b).back(), L"#link:e3#The Orrim Empire has sent us a message: Peace?#link#");
    EXPECT_TRUE(CommandLoopback::deliver(clientMessage(3, 2, DT_Greetings, std::nullopt, std::nullopt), c));
    b->runJobs();
    EXPECT_EQ(b->diplomaticInbox.size(), 2u) << "every topic waits in the inbox";
    b->diplomaticInbox.clear();

    network.client = true; // Tellin's player's machine
    network.server = false;
    setPlayerEmpire(b);
    EXPECT_TRUE(deliverToClient({132, 1, 0, 0, 0, DT_Peace}));
    b->runJobs();
    ASSERT_EQ(b->diplomaticInbox.size(), 1u);
    EXPECT_EQ(b->diplomaticInbox[0]->from, a);
    EXPECT_EQ(logOf(*b).back(), L"#link:e1#The Vask Empire has sent us a message: Peace?#link#");
    b->diplomaticInbox.clear();
    EXPECT_TRUE(deliverToClient({132, 77, 0, 0, 0, DT_Peace})) << "an empire the client does not know yet";
    b->runJobs();
    EXPECT_TRUE(b->diplomaticInbox.empty()) << "the placeholder takes no part in diplomacy";
    EXPECT_EQ(logOf(*b).back(), L"#link:e-125#The INVALID Empire has sent us a message: Peace?#link#");
    LogCapture log;
    EXPECT_FALSE(deliverToClient({132, 1, 0, 0, 0, 11})) << "no topic";
    EXPECT_FALSE(deliverToClient({132, 1, 0, 0, 0})) << "cut short";
}

// A client's answer goes to the host naming what it answers; its own copy leaves the inbox without an answer of its
// own, as the host settles it and sends the outcome.
TEST_F(HostDiplomacy, AClientsAnswerNamesTheMessageAndLeavesTheSettlingToTheHost)
{
    resetPair(true);
    network.client = true;
    network.server = false;
    setPlayerEmpire(b);
    EXPECT_TRUE(deliverToClient({132, 1, 0, 0, 0, DT_Peace}));
    b->runJobs();
    CommandLoopback loop;
    loop.client = true;
    EXPECT_TRUE(submit(DiplomaticMessageCommand::answer(*b, *a, DT_Peace, true)));
    ASSERT_EQ(loop.sent.size(), 1u);
    const CommandLoopback::Sent expected = clientMessage(2, 1, DT_Accept, DT_Peace, true);
    EXPECT_EQ(loop.sent[0].bytes, expected.bytes);
    EXPECT_EQ(loop.sent[0].bits, expected.bits);
    ASSERT_EQ(b->diplomaticInbox.size(), 1u);
    EXPECT_TRUE(b->diplomaticInbox[0]->finished);
    EXPECT_EQ(b->diplomaticInbox[0]->response, DR_None);
    const size_t logged = logOf(*b).size();
    b->update(0.1f);
    EXPECT_TRUE(b->diplomaticInbox.empty());
    EXPECT_EQ(logOf(*b).size(), logged) << "the answer's text comes from the host";
    EXPECT_EQ(viewOf(*a, *b), atWar) << "the host's state ends the war";
}

} // namespace
} // namespace qvtest
