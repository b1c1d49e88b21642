// The treaty record of a save, and message 133 between clients and the host.
#include <gtest/gtest.h>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/clause_option.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/internal/treaty_message.h"
#include "empire/diplomacy/internal/treaty_save.h"
#include "empire/empire_player_commands.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"

namespace qvtest {
namespace {

// "pact" has an option of each type, so a record has to carry all three; "bare" has none, and
// "raid" takes effect without consent. The defaults matter as well: a test that finds "fair" in a
// copy knows that the text arrived.
const char* const clauseFile = R"(<treaties>
  <clause id="pact" name="Pact" desc="Typed options">
    <option name="Count" type="integer" def="3"/><option name="Share" type="float" def="0.25"/>
    <option name="Terms" type="string" def="fair"/>
  </clause>
  <clause id="bare" name="Bare" desc="No options"/>
  <clause id="raid" name="Raid" desc="No consent"><offensive/></clause>
</treaties>
)";

// A save file's bytes written by hand, little-endian.
struct RecordBytes {
    // The mark that opens a save file. The records follow it directly, without a description, so a
    // reader of such a file must not ask for one.
    std::string bytes = "$qvs";
    template <class T>
    void put(T value)
    {
        // The value's own bytes are copied, so its type sets the width in the file. Callers cast
        // for that reason: a bare 10 would be written as wide as an int happens to be.
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void text(const std::string& t) // a Latin-1 save string
    {
        // The length takes two bytes, then one byte gives the encoding, then come the characters:
        // "7" becomes 01 00 00 37. An empty text is its length alone, and an encoding byte after
        // it would shift all that follows.
        put(uint16_t(t.size()));
        if (!t.empty()) {
            put(uint8_t(0));
            bytes += t;
        }
    }
    void clause(const std::string& id, uint8_t reversed, std::initializer_list<const char*> options)
    {
        // The number of options stands before the reversed flag, and each option is written as
        // text, numbers too.
        text(id);
        put(uint8_t(options.size()));
        put(reversed);
        for (const char* option : options)
            text(option);
    }
};

class TreatyRecords : public ::testing::Test {
protected:
    TreatyRecords()
    {
        a = game.add(1, L"Vask");
        b = game.add(2, L"Tellin");
        c = game.add(3, L"Orrim");
        loadClauses(data.write("treaties.xml", clauseFile));
        log.clear();
    }
    ~TreatyRecords() override
    {
        // Steps that a test left waiting go first, so that none runs in a later test. The empires
        // then give up their treaties while the clauses those were made from are still registered.
        clearPostLoadSteps();
        for (empire* e : {a, b, c})
            e->forgetTreaties();
        clearClauses();
    }

    ITreaty* treaty(empire* from, empire* to, std::initializer_list<const wchar_t*> ids)
    {
        ITreaty* made = createTreaty(from, to);
        for (const wchar_t* id : ids) {
            // An id that starts with b is reversed, so "bare" is a reversed clause throughout
            // these tests and "pact" and "raid" are not.
            IClause* clause = createClause(id, id[0] == L'b');
            made->addClause(clause);
            clause->drop();
        }
        return made;
    }
    void runAllJobs()
    {
        for (empire* e : {a, b, c})
            e->runJobs();
    }
    // Saves the treaty as the only record of a file; the file's bytes.
    std::string saveAlone(const ITreaty& t, const std::string& name)
    {
        SaveFileWriter out(name);
        out.writeDescription(L"Vask", L"today");
        t.save(out);
        // The file is in its final place after the commit, so its bytes are read after that and
        // not before.
        EXPECT_TRUE(out.commit());
        return readFileBytes(out.finalPath());
    }
    void loadAlone(const std::string& name, empire& from)
    {
        SaveFileReader in(name);
        // The description stands before the record and has to be read past first. Loading then
        // leaves the treaty to a post-load step, and that step to the empires' jobs, so both must
        // run before a list or a proposal can be checked.
        in.readDescription();
        loadTreaty(from, in);
        runPostLoadSteps();
        runAllJobs();
    }

    DataFolder data;
    GameEmpires game;
    LogCapture log;
    empire *a, *b, *c;
};

TEST_F(TreatyRecords, ATreatySavesAndLoadsToIdenticalBytes)
{
    ITreaty* pending = treaty(a, b, {L"pact", L"bare"});
    pending->setID(41);
    // The values differ from the defaults, so a load that fell back to those would show. The text
    // holds a character outside Latin-1, which the one-byte form cannot store.
    pending->getClause(0)->getOption(0)->assignInt(-9);
    pending->getClause(0)->getOption(1)->assignFloat(2.5f);
    pending->getClause(0)->getOption(2)->assignText(L"ports \u00e9 \U0001F680");
    ITreaty* inForce = treaty(c, a, {L"pact"});
    inForce->setState(treatyAccepted);
    const std::string first = saveAlone(*pending, "pending");
    // Both files are written before either is loaded, while the empires still have no treaties.
    const std::string second = saveAlone(*inForce, "inforce");

    // The record names just the other empire; the one it is loaded for becomes the proposer. The
    // state decides where the treaty goes: a proposed one to the proposals of both sides, an
    // accepted one to their treaties.
    loadAlone("pending", *a);
    loadAlone("inforce", *c);
    ITreaty* loaded = a->getProposal(b);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(b->getProposal(a), loaded) << "a proposal is pending on both sides again";
    EXPECT_EQ(loaded->getID(), 41);
    EXPECT_TRUE(loaded->getClause(1)->isReversed());
    EXPECT_EQ(loaded->getClause(0)->getOption(0)->toInt(), -9);
    // Equal bytes compare all that the record holds at once, including what the checks above do
    // not look at.
    EXPECT_EQ(saveAlone(*loaded, "again"), first);
    ASSERT_EQ(a->treaties.size(), 1u);
    EXPECT_EQ(c->treaties, a->treaties) << "a treaty in force is in both lists again";
    EXPECT_EQ(saveAlone(*a->treaties[0], "again2"), second);
    EXPECT_EQ(log.text(), "");
    pending->drop();
    inForce->drop();
}

TEST_F(TreatyRecords, ARecordOfAnOldGameReadsItsOwnHeadAndMissingThingsAreSkipped)
{
    // Version 10: ended, state, the other empire's ID in an int32, the clause count, the id; no description.
    RecordBytes old;
    old.put(int32_t(10));
    old.put(uint8_t(0));
    old.put(int32_t(treatyAccepted));
    // 0x7702 has the low byte 2, which is b. Taken whole it would be 30466, and no empire has that
    // ID.
    old.put(int32_t(0x7702)); // only the low byte names the empire
    old.put(uint16_t(3));
    old.put(int32_t(5));
    // An unknown clause must still be read to its end, option included, or the next clause would
    // start in the middle of this one.
    old.clause("gone", 0, {"7"}); // a clause the treaties file no longer has, with its option
    // The first three options fill the three the clause has, and "extra" and "more" are read and
    // dropped.
    old.clause("pact", 0, {"4", "1.5", "open", "extra", "more"}); // more options than the clause now has
    old.clause("bare", 1, {});
    // The marker after the last clause proves the count of bytes: a reader that took too few or
    // too many would not find it here.
    old.put(saveSectionEndMarker);
    data.write("old.qvs", old.bytes);

    SaveFileReader in("old");
    loadTreaty(*a, in);
    expectSectionEnd(in, "the record was read to its end");
    runPostLoadSteps();
    runAllJobs();
    ASSERT_EQ(a->treaties.size(), 1u);
    const ITreaty& loaded = *a->treaties[0];
    EXPECT_EQ(loaded.getToEmpire(), b);
    EXPECT_EQ(loaded.getID(), 5);
    // Three clauses were written and "gone" is left out, so the others move up and "bare" is now
    // the second.
    ASSERT_EQ(loaded.getClauseCount(), 2u);
    EXPECT_EQ(loaded.getClause(0)->getID(), L"pact");
    EXPECT_EQ(loaded.getClause(0)->getOption(1)->toFloat(), 1.5f);
    EXPECT_EQ(loaded.getClause(0)->getOption(2)->toText(), L"open");
    EXPECT_TRUE(loaded.getClause(1)->isReversed());
}

TEST_F(TreatyRecords, ACutRecordOrAGoneEmpireLeavesNothing)
{
    ITreaty* t = treaty(a, b, {L"pact"});
    std::string bytes = saveAlone(*t, "whole");
    data.write("cut.qvs", bytes.substr(0, bytes.size() - 3));
    {
        SaveFileReader in("cut");
        in.readDescription();
        try {
            loadTreaty(*a, in);
            FAIL() << "a short record loads";
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, 4);
        }
    }
    // The failed load left no step behind. A treaty read in part therefore cannot reach an empire
    // when the steps run later.
    EXPECT_EQ(postLoadStepCount(), 0u);

    SaveFileWriter out("gone"); // a treaty in force with an empire of ID 9, which is not listed

    out.writeDescription(L"Vask", L"today");
    // Unlike the older record above, this one has no version in front and names the other empire
    // at its end, in a single byte.
    out.write(uint8_t(0));
    out.write(int32_t(treatyAccepted));
    out.write(int32_t(3));
    out.write(uint16_t(0));
    writeSaveByte(9, out);
    ASSERT_TRUE(out.commit());
    loadAlone("gone", *a);
    EXPECT_TRUE(a->treaties.empty()) << "the empire it named is gone";

    // The accepted state matters: it is what would send the treaty to the list checked below.
    ITreaty* withItself = treaty(a, a, {L"pact"});
    withItself->setState(treatyAccepted);
    saveAlone(*withItself, "itself");
    loadAlone("itself", *a);
    EXPECT_TRUE(a->treaties.empty()) << "a damaged record that binds an empire to itself is dropped";
    withItself->drop();
    t->drop();
}

// Message 133. One process plays both machines: the client's copies are forgotten before the host reads.
class TreatyMessages : public TreatyRecords {
protected:
    TreatyMessages() : network(true, false) { client.client = true; }
    void becomeHost()
    {
        // The jobs run before the treaties are forgotten, since a job still waiting could put one
        // back afterwards. Both fakes then change sides together.
        runAllJobs();
        for (empire* e : {a, b, c})
            e->forgetTreaties();
        network.client = false;
        network.server = true;
        client.client = false;
    }
    // An index past the last message throws, so a message that was not sent fails the test instead
    // of reading outside the list.
    Bytes sent(size_t index) const { return client.sent.at(index).bytes; }
    FakeNetwork network;
    CommandLoopback client;
};

TEST_F(TreatyMessages, AClientsProposalReachesTheHostOnlyFromItsProposer)
{
    ITreaty* t = treaty(a, b, {L"pact"});
    ASSERT_TRUE(proposeTreaty(t));
    ASSERT_EQ(client.sent.size(), 1u) << "the proposal is told to the host once";
    EXPECT_EQ(a->getProposal(b), t) << "the client shows it meanwhile";
    becomeHost();
    // The second argument is the empire whose player sent the message. The bytes are the same in
    // both deliveries, so the sender alone decides the result.
    EXPECT_FALSE(deliverToHost(sent(0), c)) << "the player of another empire";
    EXPECT_EQ(a->getProposal(b), nullptr);
    EXPECT_TRUE(deliverToHost(sent(0), a));
    ITreaty* hosted = a->getProposal(b);
    ASSERT_NE(hosted, nullptr);
    EXPECT_NE(hosted, t) << "the host keeps its own copy";
    EXPECT_EQ(b->getProposal(a), hosted);
    EXPECT_EQ(hosted->getClause(0)->getOption(2)->toText(), L"fair");
    // The repeat must neither replace the pending treaty nor end it.
    EXPECT_FALSE(deliverToHost(sent(0), a));
    EXPECT_EQ(a->getProposal(b), hosted) << "the same proposal again finds the pair pending";
    t->drop();
}

TEST_F(TreatyMessages, OnlyTheProposerMayWithdrawAndOnlyTheOtherSideAnswer)
{
    ITreaty* t = treaty(a, b, {L"pact"});
    ASSERT_TRUE(proposeTreaty(t));
    // The client sends both withdrawals, although b did not make the proposal; it is the host that
    // refuses that one. Message 0 is the proposal, 1 comes from b and 2 from a.
    submit(TreatyRetractionCommand(*b, *a));
    submit(TreatyRetractionCommand(*a, *b));
    EXPECT_EQ(a->getProposal(b), nullptr) << "the client shows its own withdrawal";
    ASSERT_EQ(client.sent.size(), 3u);
    const Bytes fromB = sent(1), fromA = sent(2);
    // The host's copy is set up by hand with a known ID. It is in no empire's list yet, so
    // becomeHost() does not make anyone forget it.
    ITreaty* hosted = treaty(a, b, {L"pact"});
    becomeHost();
    hosted->setID(7);
    ASSERT_TRUE(a->setProposal(b, hosted));
    ASSERT_TRUE(b->setProposal(a, hosted));

    EXPECT_FALSE(deliverToHost(fromB, b)) << "someone else's proposal";
    EXPECT_EQ(a->getProposal(b), hosted);
    EXPECT_EQ(b->getProposal(a), hosted);
    EXPECT_FALSE(hosted->isEnded());

    // Just the sending side plays the client for a moment, to get the bytes of the answer; the
    // network stays the host's.
    client.client = true; // the answer, as the client sends it
    submit(TreatyAnswerCommand(*b, *a, hosted->getID(), treatyAccepted));
    client.client = false;
    EXPECT_EQ(hosted->getState(), treatyAccepted) << "the client shows its answer";
    // Both machines share this one object, so the client's answer has already changed it. It is
    // set back to proposed, or the refusals below would prove nothing.
    hosted->setState(treatyProposed);
    const Bytes answer = client.sent.back().bytes;
    EXPECT_FALSE(deliverToHost(answer, a)) << "the proposer answers itself";
    EXPECT_FALSE(deliverToHost(answer, c));
    EXPECT_EQ(hosted->getState(), treatyProposed);
    EXPECT_TRUE(deliverToHost(answer, b));
    EXPECT_EQ(hosted->getState(), treatyAccepted);

    // The withdrawal comes after the acceptance but still counts: no job or update has run since,
    // so the treaty is still a proposal.
    EXPECT_TRUE(deliverToHost(fromA, a));
    EXPECT_EQ(a->getProposal(b), nullptr);
    EXPECT_TRUE(hosted->isEnded()) << "withdrawn by its proposer";
    t->drop();
    hosted->drop();
}

TEST_F(TreatyMessages, AClientsListsAreReplacedByTheHostsAndLongTextsCut)
{
    becomeHost();
    ITreaty* inForce = treaty(a, b, {L"pact"});
    // 300 characters are more than the message carries for one text; the copy on the client must
    // hold the first 255.
    inForce->getClause(0)->getOption(2)->assignText(std::wstring(300, L'x'));
    inForce->setState(treatyAccepted);
    assignTreaty(inForce, false);
    runAllJobs();
    // The update for b has to list both kinds: a treaty in force, and a proposal made to b by
    // someone else.
    ITreaty* pending = treaty(c, b, {L"bare"});
    ASSERT_TRUE(proposeTreaty(pending));
    sendTreatyUpdate(*b);
    ASSERT_EQ(network.toPlayers.size(), 1u);
    EXPECT_EQ(network.toPlayers[0].player, b);

    network.client = true;
    network.server = false;
    for (empire* e : {a, b, c})
        e->forgetTreaties();
    // A treaty that the client believes in and the host does not list. It binds the same two
    // empires as the listed one, so telling the two apart takes more than the pair.
    ITreaty* stale = treaty(b, a, {L"bare"});
    stale->setState(treatyAccepted);
    assignTreaty(stale, false);
    runAllJobs();
    setPlayerEmpire(b);
    setActiveEmpire(c); // the last update's empire: the list is the player's all the same
    EXPECT_TRUE(deliverToClient(network.toPlayers[0].bytes));
    EXPECT_TRUE(stale->isEnded()) << "what the host did not list is gone";
    // The old list is cleared as the message is read, but the new treaties reach the lists through
    // the jobs.
    runAllJobs();
    ASSERT_EQ(b->treaties.size(), 1u);
    const ITreaty& copy = *b->treaties[0];
    EXPECT_EQ(copy.getFromEmpire(), a);
    EXPECT_EQ(copy.getClause(0)->getOption(2)->toText(), std::wstring(255, L'x'));
    ASSERT_NE(b->getProposal(c), nullptr);
    EXPECT_EQ(b->getProposal(c)->getID(), pending->getID()) << "a client keeps the host's ids";
    EXPECT_FALSE(deliverToClient({133, 2, 1})) << "cut short";
    for (ITreaty* t : {inForce, pending, stale})
        t->drop();
}

// The proposer's machine judges by the first clause, the host by any: a treaty that takes without consent in any
// clause is never left waiting for an answer there.
TEST_F(TreatyMessages, AClientsTreatyWithAnyOffensiveClauseIsImposedOnTheHost)
{
    // The offensive clause comes second on purpose: with "raid" first, both machines would impose
    // the treaty and their difference would not show.
    ITreaty* t = treaty(c, a, {L"pact", L"raid"});
    ASSERT_TRUE(proposeTreaty(t));
    EXPECT_EQ(c->getProposal(a), t) << "its first clause asks consent: the client shows a proposal";
    const Bytes proposal = sent(0);
    becomeHost();
    EXPECT_TRUE(deliverToHost(proposal, c));
    // The host skips the proposal, and the treaty enters the lists when the jobs run.
    runAllJobs();
    EXPECT_EQ(c->getProposal(a), nullptr);
    ASSERT_EQ(a->treaties.size(), 1u);
    EXPECT_EQ(a->treaties[0]->getState(), treatyAccepted);
    t->drop();
}

TEST_F(TreatyMessages, AnOffensiveTreatyTakesEffectOnTheHostAtOnce)
{
    // With this single clause both machines judge alike. The client still has to send the treaty,
    // because it is the host's copy that counts.
    ITreaty* raid = treaty(c, a, {L"raid"});
    ASSERT_TRUE(proposeTreaty(raid));
    const Bytes proposal = sent(0);
    becomeHost();
    EXPECT_TRUE(deliverToHost(proposal, c));
    runAllJobs();
    ASSERT_EQ(a->treaties.size(), 1u);
    EXPECT_EQ(a->treaties[0]->getState(), treatyAccepted);
    raid->drop();
}

} // namespace
} // namespace qvtest
