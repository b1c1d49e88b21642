// Treaties as scripts build, propose, answer and walk them: the factory with its refusals, the treaty list's answers
// and withdrawals, the clause descriptors, and the treaties in force.
#include <gtest/gtest.h>

#include <string>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/diplomatic_messages.h"
#include "empire/empire_player_commands.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/empire/diplomacy_fixture.h"
#include "tests/support/command_loopback.h"

namespace qvtest {
namespace {

// Runs short scripts against two empires and checks what they leave behind: a returned number,
// notes, an exception text and the empires' own C++ state. A treaty goes from a TreatyFactory
// through propose() to a TreatyList prepared for one side, which reads, answers or withdraws it.
// Many scripts pack several checks into the decimal digits of one number, so a wrong digit points
// at the check that failed. The tests count on this clause text: trade has one option and the tag
// commerce, truce has no option and the tag calm.
const char* const clauseFile = R"(<treaties>
  <clause id="trade" name="Trade" desc="Goods flow both ways" sdesc="Goods" icon="coin"><tag>commerce</tag>
    <option name="Share" type="integer" def="3"/></clause>
  <clause id="truce" name="Truce" desc="No fighting"><tag>calm</tag></clause>
</treaties>
)";

// Script texts: "a" is Vask (ID 1), "b" Tellin (ID 2); the server engine's handles.
const char* const prelude = "Empire@ a() { return getEmpireByID(1); }\nEmpire@ b() { return getEmpireByID(2); }\n";

// In C++, e is the empire with ID 1 and other the one with ID 2, so a script's a() and b() and the
// checks after it speak of the same two empires.
class TreatyScripts : public DiplomacyScripts {
protected:
    void SetUp() override
    {
        DiplomacyScripts::SetUp();
        startWith("none", "void unused() {}\n");
        loadClauses(data.write("treaties.xml", clauseFile));
        // Cleared last, so that the log text printed for a snippet that fails to build holds
        // nothing from the set-up.
        log.clear();
    }

    // The prelude goes in front of the snippet in the same text. It takes two lines, so a
    // snippet's first line is the third line of what the engine receives.
    SnippetRun server(const std::string& code) { return runSnippet(scriptState.serverEngine, std::string(prelude) + code); }

    // Runs the code on the server engine and compares the whole exception text, not a part of it.
    // A snippet that ends normally leaves an empty text and so fails here too.
    void expectException(const std::string& code, const char* text)
    {
        const SnippetRun run = server(code);
        // A failed ASSERT leaves this helper but not the calling test, so the remaining snippets
        // of that test still run.
        ASSERT_TRUE(run.built) << code << "\n" << log.text();
        EXPECT_EQ(run.exception, text) << code;
    }
};

TEST_F(TreatyScripts, TheFactoryRefusesWhatCannotBeProposed)
{
    // A factory made without empires holds no treaty, and that is reported before clauses are
    // looked at. The next case has a treaty but no clause, and gets the other text.
    expectException("int f() { TreatyFactory t; return t.propose() ? 1 : 0; }", "No active treaty to propose");
    expectException("int f() { TreatyFactory t(a(), b()); return t.propose() ? 1 : 0; }", "No clauses in treaty");
    // The first propose() succeeds and takes the treaty out of the factory, so the second call, in
    // the return statement, finds none and throws. The note between them proves that the exception
    // came from the second call.
    expectException("int f() { TreatyFactory t(a(), b()); t.treaty.addClause(\"trade\", false);\n"
                    "  note(t.propose() ? \"proposed\" : \"kept\"); return t.propose() ? 1 : 0; }",
                    "No active treaty to propose");
    // The count itself is the first index past the end.
    expectException("int f() { getClauseDesc(getClauseDescCount()); return 0; }",
                    "Out-of-bounds index when getting clause descriptor");
    EXPECT_EQ(notes(), (std::vector<std::string>{"proposed"}));
    // The exception ended the script but did not undo the earlier success: the proposal still
    // waits with its one trade clause.
    ASSERT_NE(e->getProposal(other), nullptr);
    EXPECT_EQ(e->getProposal(other)->getClauseCount(), 1u);
}

// Covers lookups that fail quietly: an unknown clause id, an unknown descriptor id and an option
// index past the end each give null, while a descriptor index out of range throws.
TEST_F(TreatyScripts, ClausesComeFromTheirDescriptors)
{
    const SnippetRun run = server(R"(int f() {
        TreatyFactory t(a(), b());
        Treaty@ treaty = t.treaty;
        if (treaty.addClause("nonesuch", false) !is null || treaty.clauseCount != 0) return -1;
        Clause@ c = treaty.addClause("trade", true);
        note(c.id + " " + c.name + " " + c.icon + " " + c.optionCount + " " + (c.isReversed() ? "reversed" : "plain"));
        c.getOption(0) = 7;
        note(c.getOption(0).name + "=" + c.getOption(0).toInt() + (c.getOption(1) is null ? " one option" : ""));
        const ClauseDesc@ desc = getClauseDesc("truce");
        note(desc.name + " " + (desc.hasTag("calm") ? "calm" : "-") + " " + (getClauseDesc("nope") is null ? "none" : ""));
        treaty.addClause("truce", false);
        int tagged = treaty.hasTag("commerce") ? 10 : 0;
        treaty.removeClause(c);
        treaty.removeClause(5);
        return tagged + treaty.clauseCount + (treaty.hasTag("commerce") ? 100 : 0);
    })");
    ASSERT_TRUE(run.built) << log.text();
    EXPECT_EQ(run.exception, "");
    // 10 for the commerce tag while trade was in the treaty, plus 1 for the truce clause left
    // after the removal, plus 0 because the tag went with its clause. Removing index 5 changes
    // nothing.
    EXPECT_EQ(run.value, 11);
    // Share reads 7 because the script's value replaced the default of 3.
    EXPECT_EQ(notes(), (std::vector<std::string>{"trade Trade coin 1 reversed", "Share=7 one option", "Truce calm none"}));
}

// Only the empire a proposal was made to can answer it, and only its proposer can withdraw it.
TEST_F(TreatyScripts, AnswersAndWithdrawalsComeFromTheRightSide)
{
    // state() gives 0 for no treaty, 1 for proposed, 2 for active and 3 for neither. A successful
    // propose() must empty the factory (-1 otherwise); the counter-proposal must return false
    // without an exception and keep its treaty (-2 otherwise).
    const SnippetRun run = server(R"(
        int state(TreatyList &l, const Empire@ to) {
            Treaty@ t = l.getProposedTreaty(to);
            return t is null ? 0 : (t.isProposed() ? 1 : (t.isActive() ? 2 : 3));
        }
        int f() {
            TreatyFactory t(a(), b());
            t.treaty.addClause("truce", false);
            if (!t.propose() || t.treaty !is null) return -1;
            TreatyFactory again(b(), a());
            again.treaty.addClause("trade", false);
            if (again.propose() || again.treaty is null) return -2; // one proposal at a time, kept for later
            TreatyList fromSide; fromSide.prepare(a());
            TreatyList toSide; toSide.prepare(b());
            fromSide.setAcceptance(b(), true);
            int afterProposerAnswers = state(fromSide, b());
            toSide.retract(a());
            int afterOtherWithdraws = state(fromSide, b());
            int self = fromSide.getProposedTreaty(a()) is null ? 0 : 9;
            toSide.setAcceptance(a(), true);
            return afterProposerAnswers * 100 + afterOtherWithdraws * 10 + state(toSide, a()) + self;
        })");
    ASSERT_TRUE(run.built) << log.text();
    EXPECT_EQ(run.exception, "");
    // 100 because the treaty is still proposed after its proposer tried to accept it, 10 because
    // it is still proposed after the other side tried to withdraw it, and 2 because the right
    // side's acceptance made it active. An empire finds no proposal to itself, which would have
    // added 9.
    EXPECT_EQ(run.value, 112);
}

TEST_F(TreatyScripts, TheProposerMayWithdraw)
{
    // The list is prepared for the proposer and names the receiver, the reverse of the failed
    // withdrawal in the test above.
    const SnippetRun run = server(R"(int f() {
        TreatyFactory t(a(), b());
        t.treaty.addClause("truce", false);
        t.propose();
        TreatyList l; l.prepare(a());
        l.retract(b());
        return l.getProposedTreaty(b()) is null ? 1 : 0;
    })");
    EXPECT_EQ(run.exception, "");
    EXPECT_EQ(run.value, 1);
    // Confirms on the empire itself what the script saw through its list.
    EXPECT_EQ(e->getProposal(other), nullptr);
}

// An AI's walk over what it has agreed to and what it was told.
TEST_F(TreatyScripts, AnAcceptedTreatyIsWalkedByBothSides)
{
    // Proposal and acceptance happen in a script of their own, so that the empires can be updated
    // before the next script walks the result.
    ASSERT_EQ(server(R"(int f() {
        TreatyFactory t(a(), b());
        t.treaty.addClause("trade", false);
        t.propose();
        TreatyList l; l.prepare(b());
        l.setAcceptance(a(), true);
        return 0;
    })").exception, "");
    // Within a pass e updates before other, so whatever other's update leaves for e waits for the
    // next pass. Repeating the pair gives both sides time to take up the treaty.
    for (int pass = 0; pass < 3; ++pass) {
        e->update(0.1f);
        other->update(0.1f);
    }
    const SnippetRun run = server(R"(int f() {
        EmpireTreaties inForce; inForce.prepare(a());
        TreatyList l; l.prepare(b());
        if (inForce.getCount() != 1 || l.getTreatyCount() != 1) return -1;
        Treaty@ t = inForce.getTreaty(0);
        note(t.getFromEmpire().getName() + " " + t.getToEmpire().getName() + " " + (t.isActive() ? "active" : "-"));
        return (t is l.getTreaty(0) ? 1 : 0) + (l.getTreaty(1) is null ? 10 : 0) + (a().hasTreatyTag(b(), "commerce") ? 100 : 0);
    })");
    ASSERT_TRUE(run.built) << log.text();
    EXPECT_EQ(run.exception, "");
    // 1 because both walks, one prepared for each empire, give the same treaty object; 10 because
    // the index past the end gives null; 100 because the trade clause's tag now holds between the
    // two empires. A count other than one on either side returns -1.
    EXPECT_EQ(run.value, 111);
    EXPECT_EQ(notes(), (std::vector<std::string>{"Vask Tellin active"}));
}

// The inbox walk: messages delivered by the empire's jobs, read under the treaty lock the list holds.
TEST_F(TreatyScripts, TheTreatyListWalksTheInbox)
{
    // With an empty inbox the message is null, worth 1, and advancing returns false, so the 10 is
    // not added.
    const SnippetRun none = server("int f() { TreatyList l; l.prepare(a()); return (l.getMessage() is null ? 1 : 0) + "
                                   "(l.advanceMessage() ? 10 : 0); }");
    EXPECT_EQ(none.value, 1);
    // A list that was not prepared for an empire counts no treaties and cannot advance, and asking
    // it raises no exception.
    const SnippetRun unbound = server("int f() { TreatyList l; return l.getTreatyCount() + (l.advanceMessage() ? 10 : 0); }");
    EXPECT_EQ(unbound.value, 0);
    EXPECT_EQ(unbound.exception, "");

    deliverDiplomaticMessage(*other, *e, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    deliverDiplomaticMessage(*other, *e, DT_War, DM_Angry, DA_Aggressive, nullptr);
    e->runJobs();
    ASSERT_EQ(e->diplomaticInbox.size(), 2u);
    // The walk starts on the oldest message. The first advance reaches the second message and adds
    // 1; the last one must return false, or 1000 would be added.
    const SnippetRun two = server(R"(int f() {
        TreatyList l; l.prepare(a());
        int first = int(l.getMessage().getTopic());
        bool more = l.advanceMessage();
        int second = int(l.getMessage().getTopic());
        return first * 100 + second * 10 + (more ? 1 : 0) + (l.advanceMessage() ? 1000 : 0);
    })");
    EXPECT_EQ(two.exception, "");
    EXPECT_EQ(two.value, int(DT_Peace) * 100 + int(DT_War) * 10 + 1);
}


// The diplomacy window answers the message its walk stands on: in single play the answer settles it at the next
// update; on a client the answer goes to the host naming the message's topic, and the message leaves the inbox
// without an answer of its own.
TEST_F(TreatyScripts, TheListAnswersTheMessageItStandsOn)
{
    // Used near the end of the test, through server(), which supplies a(). It does not advance, so
    // it answers the message on which prepare() leaves the list.
    const char* const answer = "int f() { TreatyList l; l.prepare(a()); l.answerMessage(true); return 0; }";
    // The enmity shows whether an answer took effect: it must outlast the client's answer and end
    // with the one given in single play.
    e->setEnemy(other, true);
    deliverDiplomaticMessage(*other, *e, DT_War, DM_Neutral, DA_Neutral, nullptr);
    deliverDiplomaticMessage(*other, *e, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    e->runJobs();
    e->diplomaticInbox.front()->finish(); // the war was seen to: the walk stands on the request for peace
    // The rejection must land on the peace request at index 1. The acceptance after prepare(null)
    // has no message to go to; if it reached the old one, the response would read DR_Accepted.
    const SnippetRun unanswered = server("int f() { TreatyList l; l.prepare(a()); l.advanceMessage(); "
                                         "l.answerMessage(false); l.prepare(null); l.answerMessage(true); return 0; }");
    EXPECT_EQ(unanswered.exception, "");
    ASSERT_EQ(e->diplomaticInbox.size(), 2u);
    EXPECT_EQ(e->diplomaticInbox[1]->response, DR_Rejected) << "the walk's own message";
    // Puts the peace request back to unanswered by hand and drops the war message, so the client
    // part below answers the same request, now at index 0.
    e->diplomaticInbox[1]->finished = false;
    e->diplomaticInbox[1]->response = DR_None;
    e->diplomaticInbox.pop_front();

    {
        // The loopback lives in this block alone, and the single-play part runs after it is gone.
        CommandLoopback client;
        client.client = true;
        setActiveEmpire(e); // as the window does: the interface answers for the empire its user plays
        const SnippetRun run = runSnippet(scriptState.clientEngine, "int f() { TreatyList l; "
                                          "l.prepare(getActiveEmpire()); l.answerMessage(true); return 0; }");
        ASSERT_TRUE(run.built) << log.text();
        EXPECT_EQ(run.exception, "");
        ASSERT_EQ(client.sent.size(), 1u);
        // {132, Vask, Tellin, acceptance, the answered peace, accepted}
        EXPECT_EQ(client.sent[0].bytes, (std::vector<unsigned char>{132, 1, 2, 0, 0, 0, 9, 0, 0, 0, 5, 0x80}));
        // Eleven whole bytes make 88 bits, and the acceptance adds one more. That bit is the
        // highest of the twelfth byte, hence 0x80.
        EXPECT_EQ(client.sent[0].bits, 89u);
    }
    ASSERT_EQ(e->diplomaticInbox.size(), 1u);
    // Finished without a response: the next update removes the message but has no answer to apply,
    // so the war goes on here.
    EXPECT_TRUE(e->diplomaticInbox[0]->finished);
    EXPECT_EQ(e->diplomaticInbox[0]->response, DR_None);
    e->update(0.1f);
    EXPECT_TRUE(e->diplomaticInbox.empty());
    EXPECT_TRUE(e->isEnemy(other)) << "the host ends the war";

    deliverDiplomaticMessage(*other, *e, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    e->runJobs();
    EXPECT_EQ(server(answer).exception, "");
    ASSERT_EQ(e->diplomaticInbox.size(), 1u);
    // The answer is first just recorded; the update below applies it to both empires and removes
    // the message.
    EXPECT_EQ(e->diplomaticInbox[0]->response, DR_Accepted);
    e->update(0.1f);
    EXPECT_TRUE(e->diplomaticInbox.empty());
    EXPECT_FALSE(e->isEnemy(other)) << "single play: the accepted peace ends the war";
    EXPECT_FALSE(other->isEnemy(e));
}

// The interface proposes only for the empire its user plays; a refused treaty stays in the factory.
TEST_F(TreatyScripts, AClientScriptProposesOnlyAsTheActiveEmpire)
{
    setActiveEmpire(e);
    setPlayerEmpire(other);
    // The factory is a global of the script, so g() finds what f() left after its exception. g()
    // returns 0 if the refused treaty is gone, and otherwise prepares the factory again with the
    // active empire as proposer.
    const char* const code = R"(
        TreatyFactory@ kept;
        int f() {
            @kept = TreatyFactory(getPlayerEmpire(), getActiveEmpire());
            kept.treaty.addClause("truce", false);
            return kept.propose() ? 1 : 0;
        }
        int g() {
            if (kept.treaty is null) return 0;
            kept.prepare(getActiveEmpire(), getPlayerEmpire());
            kept.treaty.addClause("truce", false);
            return kept.propose() ? 1 : 2;
        })";
    const SnippetRun run = runSnippet(scriptState.clientEngine, code);
    ASSERT_TRUE(run.built) << log.text();
    EXPECT_EQ(run.exception, "Not allowed to propose treaties as another empire");
    EXPECT_EQ(run.after, 1) << "kept, and the active empire's own proposal goes out";
    ASSERT_NE(e->getProposal(other), nullptr);
    EXPECT_EQ(e->getProposal(other)->getFromEmpire(), e);
    // Both settings are global, so they are cleared for the tests that follow.
    setActiveEmpire(nullptr);
    setPlayerEmpire(nullptr);
}

} // namespace
} // namespace qvtest
