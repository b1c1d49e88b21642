// Treaties and clauses: the treaties file, the clause hooks and how their results combine, and a treaty's way
// from proposal to its end.
#include <gtest/gtest.h>

#include <functional>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_registry.h"
#include "foundation/text_convert.h"
#include "script/script_string.h"
#include "tests/empire/diplomacy_fixture.h"

namespace qvtest {
namespace {

// The hooks share report(), which notes the step with the two empires in the order the hook
// received them and hands back the given state. "begin 1>2" therefore shows both that a hook ran
// and which way round its clause was. The states differ by hook: no change, the treaty ended, the
// treaty failed, or this one clause ended.
const char* const clauseHooks = R"(
ClauseState report(const string &in what, Empire@ a, Empire@ b, ClauseState result) {
	note(what + " " + idOf(a) + ">" + idOf(b));
	return result;
}
ClauseState beginNoted(Clause@ c, Empire@ a, Empire@ b) { return report("begin", a, b, CS_NOCHANGE); }
ClauseState tickNoted(Clause@ c, Empire@ a, Empire@ b, double t) { return report("tick", a, b, CS_NOCHANGE); }
ClauseState endNoted(Clause@ c, Empire@ a, Empire@ b) { return report("end", a, b, CS_NOCHANGE); }
ClauseState failNoted(Clause@ c, Empire@ a, Empire@ b) { return report("fail", a, b, CS_NOCHANGE); }
ClauseState beginDone(Clause@ c, Empire@ a, Empire@ b) { return report("begin done", a, b, CS_ENDED); }
ClauseState tickFailing(Clause@ c, Empire@ a, Empire@ b, double t) { return report("tick failing", a, b, CS_FAILED); }
ClauseState tickFinished(Clause@ c, Empire@ a, Empire@ b, double t) {
	return report("tick finished", a, b, CS_CLAUSE_ENDED);
}
)";

// Most clauses here show one behaviour each, and their hooks come from the script above. The
// nameless clause and the second "noted" must be refused, and both carry the tag "lost" so that a
// leak onto a neighbour would show. "opts" is kept although one of its hooks names a missing
// function and the other has an unknown type.
const char* const clauseFile = R"(<treaties>
  <clause id="noted" name="Noted" desc="Notes every hook">
    <tag>talk</tag>
    <hook type="begin" func="clauses::beginNoted"/><hook type="tick" func="clauses::tickNoted"/>
    <hook type="end" func="clauses::endNoted"/><hook type="fail" func="clauses::failNoted"/>
  </clause>
  <clause id="done" name="Done" desc="Fulfilled at once">
    <hook type="begin" func="clauses::beginDone"/><hook type="end" func="clauses::endNoted"/>
  </clause>
  <clause id="failing" name="Failing" desc="Fails its first tick">
    <hook type="tick" func="clauses::tickFailing"/><hook type="fail" func="clauses::failNoted"/>
  </clause>
  <clause id="finished" name="Finished" desc="Ends itself"><hook type="tick" func="clauses::tickFinished"/></clause>
  <clause id="quiet" name="Quiet" desc="Denies talk"><deny>talk</deny><tag></tag>
    <hook type="begin" func="clauses::beginNoted"/></clause>
  <clause id="raid" name="Raid" desc="Needs no consent" icon="fist"><offensive/>
    <hook type="begin" func="clauses::beginNoted"/></clause>
  <clause id="" name="Nameless" desc="No id"><tag>lost</tag></clause>
  <clause id="noted" name="Again" desc="A second noted"><tag>lost</tag></clause>
  <clause id="opts" name="Options" desc="Typed options" sdesc="Short">
    <option name="Count" type="integer" def="2.7"/><option name="Label" type="string" def="5"/>
    <option name="Free" def="abc"/>
    <hook type="begin" func="clauses::missing"/><hook type="sometimes" func="clauses::beginNoted"/>
  </clause>
</treaties>
)";

class Treaties : public DiplomacyScripts {
protected:
    void SetUp() override
    {
        DiplomacyScripts::SetUp();
        a = game->add(1, L"Vask", true);
        b = game->add(2, L"Tellin");
        c = game->add(3, L"Orrim");
        // The module is built before the clauses load, since loading resolves the hook functions
        // by name. The log is emptied in between, so what it holds afterwards comes from the
        // clause file.
        buildServerModule("clauses", clauseHooks);
        log.clear();
        loadClauses(data.write("treaties.xml", clauseFile));
    }

    // A treaty from `from` to `to` with clauses by id ("-id" reversed); the caller owns the reference.
    ITreaty* treaty(empire* from, empire* to, std::initializer_list<const wchar_t*> ids)
    {
        ITreaty* made = createTreaty(from, to);
        for (const wchar_t* id : ids) {
            // The minus sign is a mark of this helper and no part of the id: "-noted" makes the
            // clause "noted" with its empires swapped.
            const bool reversed = id[0] == L'-';
            IClause* clause = createClause(reversed ? id + 1 : id, reversed);
            EXPECT_NE(clause, nullptr);
            made->addClause(clause);
            // The treaty holds the clause from here on, so the reference that createClause gave is
            // let go.
            clause->drop();
        }
        return made;
    }
    // Activates the treaty as an accepted proposal would: the proposer's job, then the other's.
    void activate(ITreaty* t)
    {
        // Assigning leaves the work to the jobs of the two empires. Running just those jobs, and
        // not a whole update, starts the treaty without also ticking its clauses, so the notes
        // hold nothing but the start.
        assignTreaty(t, true);
        t->getFromEmpire()->runJobs();
        t->getToEmpire()->runJobs();
    }
    void updateAll()
    {
        // The order a, b, c is part of what the tests expect: it decides which side of a treaty
        // acts first in a round, and so the order of the notes.
        for (empire* emp : {a, b, c})
            emp->update(0.5f);
    }

    empire *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(Treaties, TheFileReportsBadClausesAndKeepsTheRest)
{
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Clause missing id, name, or desc\n",
                                                      "Error: Duplicate treaty id 'noted'\n"}));
    std::vector<std::wstring> ids;
    for (unsigned i = 0; i < getClauseDescCount(); ++i)
        ids.push_back(getClauseDesc(i)->id->wide());
    // The index runs in the order of the ids, not of the file. Nine clauses are written and two
    // are refused, which leaves seven.
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"done", L"failing", L"finished", L"noted", L"opts", L"quiet",
                                              L"raid"}));
    const ScriptClauseDescriptor* noted = findClauseDesc(L"noted");
    ASSERT_NE(noted, nullptr);
    EXPECT_EQ(noted->name->wide(), L"Noted") << "the first of two alike stays";
    EXPECT_EQ(noted->tags, std::set<std::wstring>{L"talk"}) << "nothing of a refused clause lands anywhere";
    // "noted" has no sdesc, so its summary is the description itself; "opts" below has one of its
    // own.
    EXPECT_EQ(noted->summary, noted->desc);
    EXPECT_TRUE(noted->beginHook && noted->tickHook && noted->endHook && noted->failHook);
    EXPECT_EQ(findClauseDesc(L"quiet")->deny, std::set<std::wstring>{L"talk"});
    EXPECT_TRUE(findClauseDesc(L"quiet")->tags.empty());
    EXPECT_NE(findClauseDesc(L"quiet")->beginHook, nullptr) << "an empty tag does not swallow what follows it";
    EXPECT_TRUE(findClauseDesc(L"raid")->offensive);
    const ScriptClauseDescriptor* opts = findClauseDesc(L"opts");
    EXPECT_EQ(opts->summary->wide(), L"Short");
    EXPECT_EQ(opts->beginHook, nullptr) << "a hook that names no function is none";
    ASSERT_EQ(opts->options.size(), 3u);
    EXPECT_EQ(opts->options[0].kind(), clauseInteger);
    // The declared type decides how a default is read. As an integer, 2.7 becomes 2; as a string,
    // "5" stays text although it looks like a number; without a type, "abc" is kept as text.
    EXPECT_EQ(opts->options[0].toInt(), 2);
    EXPECT_EQ(opts->options[1].toText(), L"5");
    EXPECT_EQ(opts->options[1].kind(), clauseString);
    EXPECT_EQ(opts->options[2].toText(), L"abc");
    EXPECT_EQ(opts->options[2].name()->wide(), L"Free");
    EXPECT_EQ(createClause(L"nothing", false), nullptr);

    // Were the old clauses still there, the second load would report the nameless clause and eight
    // duplicates, nine lines in all. Two lines mean that it started from an empty registry.
    log.clear();
    loadClauses(data.write("treaties.xml", clauseFile));
    EXPECT_EQ(log.lines().size(), 2u) << "a new game's load replaces the last one's clauses:\n" << log.text();
    EXPECT_EQ(getClauseDescCount(), 7u);
}

TEST_F(Treaties, BeginResultsCombineAndAnEndedStartRunsTheEndHooks)
{
    // "noted" answers no change and "done" answers ended. Both begin hooks run before the results
    // are combined, ended wins, and then the end hooks of both clauses run, which gives the two
    // equal notes.
    ITreaty* t = treaty(a, b, {L"noted", L"done"});
    activate(t);
    EXPECT_EQ(notes(), (std::vector<std::string>{"begin 1>2", "begin done 1>2", "end 1>2", "end 1>2"}));
    EXPECT_TRUE(t->isEnded()) << "one clause fulfilled at the start ends the treaty";
    EXPECT_TRUE(a->treaties.empty());
    EXPECT_TRUE(b->treaties.empty());
    t->drop();

    clearNotes();
    ITreaty* empty = createTreaty(a, b);
    // Asked directly, a treaty without clauses reports that it has ended. The activation neither
    // marks it as ended nor puts it in an empire's list.
    EXPECT_EQ(empty->begin(), CS_ENDED);
    activate(empty);
    EXPECT_FALSE(empty->isEnded()) << "the activation leaves a treaty without clauses alone";
    EXPECT_TRUE(a->treaties.empty());
    empty->drop();
}

TEST_F(Treaties, TheFirstDecisionStopsATickAndClausesEndOnTheirOwn)
{
    // The failing clause comes first, so that the tick of "noted" would show if the round went on
    // after the failure. Its fail hook must run all the same, hence "fail 1>2" twice.
    ITreaty* failing = treaty(a, b, {L"failing", L"noted"});
    // The reversed clause notes 3>2 where its neighbour in the same treaty notes 2>3.
    ITreaty* finishing = treaty(b, c, {L"finished", L"-noted"});
    activate(failing);
    activate(finishing);
    EXPECT_EQ(a->treaties.size(), 1u);
    EXPECT_EQ(c->treaties.size(), 1u);
    clearNotes();
    updateAll();
    // Two empires list each treaty, yet it ticks once in a round; a second tick from the other
    // side would add notes here.
    EXPECT_EQ(notes(), (std::vector<std::string>{"tick failing 1>2", "fail 1>2", "fail 1>2", "tick finished 2>3",
                                                 "tick 3>2"}))
        << "the failing tick stops the round; the fail hooks run; a reversed clause gets the other empire first";
    EXPECT_TRUE(failing->isEnded());
    EXPECT_TRUE(a->treaties.empty());
    clearNotes();
    updateAll();
    // The failed treaty left a's list in the first round. The list of b is checked after its next
    // update, by when the ended treaty must be gone from it as well.
    EXPECT_EQ(b->treaties, std::vector<ITreaty*>{finishing}) << "dropped by the other side's update as well";
    EXPECT_EQ(notes(), std::vector<std::string>{"tick 3>2"}) << "a clause that ended is skipped";
    failing->drop();
    finishing->drop();
}

TEST_F(Treaties, WhenEveryClauseHasEndedTheTreatyEnds)
{
    // The end takes two rounds. In the first the tick ends the clause, but the treaty stays in
    // force; the second finds no clause left and ends the treaty without ticking again, which is
    // why no note is added.
    ITreaty* t = treaty(a, b, {L"finished"});
    activate(t);
    updateAll();
    EXPECT_FALSE(t->isEnded());
    clearNotes();
    updateAll();
    EXPECT_TRUE(t->isEnded());
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(a->treaties.empty());
    t->drop();
}

TEST_F(Treaties, AProposalWaitsForItsAnswerAndOnlyOneMayBePending)
{
    // The two proposals cross: one goes from a to b, the other from b to a. A pair has one place
    // for a proposal, whichever side makes it.
    ITreaty* first = treaty(a, b, {L"noted"});
    ITreaty* second = treaty(b, a, {L"noted"});
    ASSERT_TRUE(proposeTreaty(first));
    EXPECT_GT(first->getID(), 0);
    EXPECT_FALSE(proposeTreaty(second)) << "a proposal between the two is pending";
    EXPECT_EQ(a->getProposal(b), first);
    EXPECT_EQ(b->getProposal(a), first);
    // One reference is the test's own and each of the two empires holds another. After the
    // rejection the count must be back at 1, or a side has kept the treaty.
    EXPECT_EQ(first->refCount(), 3);
    updateAll();
    EXPECT_TRUE(notes().empty()) << "nothing runs before the answer";

    // The answer just sets the state. The next round acts on it: it ends the treaty, empties both
    // sides and writes to the proposer's log.
    b->getProposal(a)->setState(treatyRejected);
    updateAll();
    EXPECT_TRUE(first->isEnded());
    EXPECT_EQ(a->getProposal(b), nullptr);
    EXPECT_EQ(b->getProposal(a), nullptr);
    ASSERT_FALSE(a->getMessages().empty());
    EXPECT_EQ(a->getMessages().back().text, L"#EM_TheTellin #c:f99##EM_Trty_rejected#c##EM_Trty_proposal");
    EXPECT_EQ(first->refCount(), 1);

    ASSERT_TRUE(proposeTreaty(second)) << "the pair is free again";
    // Setting no proposal counts as a withdrawal here because b made this one. The treaty ends at
    // once, but the other side lets go of it in the updates that follow.
    EXPECT_TRUE(b->setProposal(a, nullptr)) << "the proposer withdraws";
    EXPECT_TRUE(second->isEnded());
    b->update(0.1f);
    a->update(0.1f);
    EXPECT_EQ(a->getProposal(b), nullptr);
    EXPECT_FALSE(a->setProposal(a, first));
    first->drop();
    second->drop();
}

TEST_F(Treaties, ATreatyThatDeniesATagOfOneInForceIsRefused)
{
    // "noted" carries the tag "talk" and "quiet" denies it. The tag holds for both empires of the
    // treaty, whichever of them proposed it.
    ITreaty* talk = treaty(a, b, {L"noted"});
    activate(talk);
    EXPECT_TRUE(a->hasTreatyTag(b, L"talk"));
    EXPECT_TRUE(b->hasTreatyTag(a, L"talk"));
    EXPECT_FALSE(a->hasTreatyTag(c, L"talk"));
    clearNotes();
    ITreaty* quiet = treaty(b, a, {L"quiet"});
    // "quiet" has a begin hook, so the empty notes show that the refusal comes before the treaty
    // begins.
    activate(quiet);
    EXPECT_TRUE(quiet->isEnded());
    EXPECT_TRUE(notes().empty()) << "a refused treaty runs no hook";
    ITreaty* elsewhere = treaty(a, c, {L"quiet"});
    activate(elsewhere);
    EXPECT_FALSE(elsewhere->isEnded()) << "only treaties between the same two empires count";

    clearNotes();
    // Clearing ends the treaty in the regular way, with its end hook, rather than just taking it
    // off the lists.
    a->clearTreatiesWith(b);
    EXPECT_EQ(notes(), std::vector<std::string>{"end 1>2"});
    EXPECT_TRUE(talk->isEnded());
    for (ITreaty* t : {talk, quiet, elsewhere})
        t->drop();
}

TEST_F(Treaties, AnOffensiveFirstClauseImposesTheTreaty)
{
    // The first clause is offensive, so proposing goes straight to the activation. That still
    // waits in the jobs of the two empires, and the treaty begins in the next round.
    ITreaty* raid = treaty(c, a, {L"raid"});
    ASSERT_TRUE(proposeTreaty(raid));
    EXPECT_EQ(a->getProposal(c), nullptr) << "no proposal step";
    updateAll();
    EXPECT_EQ(notes(), std::vector<std::string>{"begin 3>1"});
    EXPECT_EQ(c->treaties.size(), 1u);
    EXPECT_EQ(a->treaties.size(), 1u);
    EXPECT_TRUE(a->treatiesChanged) << "the player of an empire hears of a treaty imposed on it";

    ITreaty* nobody = treaty(a, nullptr, {L"noted"});
    EXPECT_FALSE(proposeTreaty(nobody)) << "a treaty needs two empires";
    raid->drop();
    nobody->drop();
}

TEST_F(Treaties, AcceptedPeaceFromTheGameFilesEndsTheWarOnBothSides)
{
    // From here on the test uses the clauses and the script the game ships with. The fixture's
    // clauses go first, the module is built before the file that names its functions, and the log
    // is emptied so that the check below sees the messages of this load alone.
    clearClauses();
    buildGameScript("treaty_clauses", "Game Data/scripts/server/treaty_clauses.as");
    log.clear();
    loadClauses((sourceDir() / "Game Data/treaties.xml").string());
    ASSERT_NE(findClauseDesc(L"peace"), nullptr);
    ASSERT_NE(findClauseDesc(L"trade"), nullptr);
    EXPECT_EQ(log.text(), "");
    b->setEnemy(a, true);

    ITreaty* peace = treaty(b, a, {L"peace"});
    ASSERT_TRUE(proposeTreaty(peace));
    updateAll();
    // Proposing peace and waiting a round must not stop the war; the answer does that.
    EXPECT_TRUE(a->isEnemy(b));
    a->getProposal(b)->setState(treatyAccepted);
    // One round is not enough. The proposer's job comes first and here the proposer is b, which
    // updates after a, so the job of a is left for the second round.
    updateAll();
    updateAll();
    EXPECT_FALSE(a->getRelation(b).atWar);
    EXPECT_FALSE(b->getRelation(a).atWar);
    EXPECT_FALSE(a->isEnemy(b)) << "the masks that ships fight by agree with the flags";
    EXPECT_FALSE(b->isEnemy(a));
    EXPECT_EQ(a->treaties, std::vector<ITreaty*>{peace});
    EXPECT_EQ(b->treaties, std::vector<ITreaty*>{peace});
    EXPECT_TRUE(a->hasTreatyTag(b, L"peace"));
    EXPECT_TRUE(a->proposals.empty());
    EXPECT_TRUE(b->proposals.empty());
    peace->drop();
}

// One game's story, step by step: what the player's log gains at each step, each entry as "<key> <other empire>".
TEST_F(Treaties, ThePlayerReadsOfWarPeaceAndTreatiesOnce)
{
    // Cuts a message down to its key and the empire it names. The name is added only when the text
    // begins with the link to that empire and also shows its name in the expected form, so a wrong
    // link makes the comparison fail. A category other than diplomacy is written out for the same
    // reason.
    const auto summary = [this](const empire::Message& m) {
        std::string text;
        for (const wchar_t* key : {L"#EM_WarWith", L"#EM_PeaceWith", L"#EM_Trty_signed", L"#EM_Trty_fulfilled",
                                   L"#EM_Trty_broken"})
            if (m.text.find(key) != std::wstring::npos)
                text = toNarrow(key);
        for (const empire* named : {b, c})
            if (m.text.find(L"#link:h:emp:" + std::to_wstring(named->ID) + L"#") == 0 &&
                m.text.find(L"#" + named->name + L"#c##link#") != std::wstring::npos)
                text += " " + toNarrow(named->name);
        return text + (m.category == "diplomacy" ? "" : " in " + m.category);
    };
    std::vector<ITreaty*> made;
    // The references are kept until the story ends, since later steps act on treaties that earlier
    // ones signed.
    const auto sign = [&](empire* from, empire* to, std::initializer_list<const wchar_t*> ids) {
        made.push_back(treaty(from, to, ids));
        activate(made.back());
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> read;
    };
    // The steps share one game and cannot be reordered or run alone: "the same war declared back"
    // adds nothing because the step before it began that war, and "the war that ends it" needs the
    // treaty signed just before. The log read is that of a, so what passes between b and c must
    // leave no entry in it.
    const Step story[] = {
        {"war declared on us", [&] { b->setEnemy(a, true); }, {"#EM_WarWith Tellin"}},
        {"the same war declared back", [&] { a->setEnemy(b, true); }, {}},
        {"peace", [&] { a->setEnemy(b, false); }, {"#EM_PeaceWith Tellin"}},
        {"peace again from the other side", [&] { b->setEnemy(a, false); }, {}},
        {"a war between others", [&] { b->setEnemy(c, true); }, {}},
        {"an alliance ends a war", [&] { a->setEnemy(c, true), a->setAllied(c, true); },
         {"#EM_WarWith Orrim", "#EM_PeaceWith Orrim"}},
        {"an alliance in peace", [&] { a->setAllied(b, true); }, {}},
        {"a treaty offered to us in force", [&] { sign(b, a, {L"noted"}); }, {"#EM_Trty_signed Tellin"}},
        {"the war that ends it", [&] { b->clearTreatiesWith(a); }, {"#EM_Trty_broken Tellin"}},
        {"a treaty that fails", [&] { sign(a, b, {L"failing"}), updateAll(); },
         {"#EM_Trty_signed Tellin", "#EM_Trty_broken Tellin"}},
        {"a treaty whose clauses all end", [&] { sign(a, c, {L"finished"}), updateAll(), updateAll(); },
         {"#EM_Trty_signed Orrim", "#EM_Trty_fulfilled Orrim"}},
        {"a treaty fulfilled as it begins", [&] { sign(a, c, {L"done"}); }, {"#EM_Trty_signed Orrim"}},
        {"a treaty refused as it begins", [&] { sign(a, b, {L"noted"}), sign(b, a, {L"quiet"}); },
         {"#EM_Trty_signed Tellin"}},
        {"a treaty between others", [&] { sign(b, c, {L"noted"}); }, {}},
    };
    for (const Step& step : story) {
        // Only entries past this count belong to the step, which relies on the log growing at its
        // end.
        const size_t before = a->getMessages().size();
        step.act();
        const std::vector<empire::Message> entries = a->getMessages();
        std::vector<std::string> read;
        for (size_t i = before; i < entries.size(); ++i)
            read.push_back(summary(entries[i]));
        EXPECT_EQ(read, step.read) << step.what;
    }
    for (ITreaty* t : made)
        t->drop();
}

} // namespace
} // namespace qvtest
