// The Empire script type as game scripts use it: its methods on both engines, the client rule, and the walkers of
// an empire's message log, traits and treaties with the locks they hold.
#include <gtest/gtest.h>

#include <string>

#include "empire/traits.h"
#include <angelscript.h>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/empire/diplomacy_fixture.h"

namespace qvtest {
namespace {

// Scripts add and remove a trait by its id ("hardy"), while getName on the trait gives the display
// name ("Hardy"), which is what the walker test notes.
const char* const traitFile = R"(<traits>
  <trait id="hardy" name="Hardy" desc="Tough" flavor="Born under a cruel sun"/>
  <trait id="agile" name="Agile" desc="Quick" flavor="Light of foot"/>
</traits>
)";

// A snippet's body (inside "int f()") and what it gives: a value, or the script exception it stops with.
struct SnippetCase {
    const char* body;
    int value;
    // An empty string means that the snippet must end normally. When an exception is named,
    // `value` is not looked at.
    const char* exception = "";
};

// Counts writers only, so a walker that merely read-locked the traits would give 0.
int heldTraitLocks() { return getEmpireByID(1)->memberLock(lockTraits).writerCount(); }

class EmpireScripts : public DiplomacyScripts {
protected:
    void SetUp() override
    {
        DiplomacyScripts::SetUp();
        startWith("none", "void unused() {}\n");
        // Only `a` is made a player. `b` therefore stays an AI with an empty message log, and
        // several cases below rely on that.
        e->playerControlled = true; // only players keep a message log
        loadTraitsFile(data.write("traits.xml", traitFile));
        // Drops what the start and the trait file may have logged, so the text printed when a
        // snippet fails to build comes from that snippet.
        log.clear();
    }

    // "a" is Vask (ID 1), "b" Tellin (ID 2).
    SnippetRun server(const std::string& body)
    {
        return runSnippet(scriptState.serverEngine, "int f() { Empire@ a = getEmpireByID(1); Empire@ b = getEmpireByID(2);\n" +
                                            body + "\n}\n");
    }
    SnippetRun client(const std::string& body)
    {
        // The handles are const here, unlike on the server, so a client snippet can call only the
        // const methods of Empire.
        return runSnippet(scriptState.clientEngine, "int f() { const Empire@ a = getEmpireByID(1); const Empire@ b = "
                                        "getEmpireByID(2);\n" +
                                            body + "\n}\n");
    }

    void expectCases(bool onServer, std::initializer_list<SnippetCase> cases)
    {
        for (const SnippetCase& c : cases) {
            const SnippetRun run = onServer ? server(c.body) : client(c.body);
            // ASSERT leaves this helper and skips the remaining cases, but the test that called it
            // carries on with its next line.
            ASSERT_TRUE(run.built) << c.body << "\n" << log.text();
            EXPECT_EQ(run.exception, c.exception) << c.body;
            if (!*c.exception) {
                EXPECT_EQ(run.value, c.value) << c.body;
            }
        }
    }
};

TEST_F(EmpireScripts, ServerMethodsReadAndChangeTheEmpire)
{
    // The cases share one empire, so their order counts: the name is read before setName changes
    // it, and the last message is checked for null before the first is posted. For the ore, 10 - 4
    // = 6, taking away -1 gives 7, adding 0.5 gives 7.5, and times 10 that is 75. The flag case
    // adds 10 for the flag seen set, 0 after it is cleared and 100 for an empty flag field, which
    // makes 110.
    expectCases(true, {
        {"return getEmpire(getEmpireCount()) is null ? 1 : 0;", 0, "Out of bounds when getting empire by index"},
        {"return a.getName() == \"Vask\" && b.getName() == \"Tellin\" ? 1 : 0;", 1},
        {"a.setName(\"Vaskar\"); return a.getName() == \"Vaskar\" ? 1 : 0;", 1},
        {"a.addVisibility(b); int r = a.hasVisibility(b) ? 10 : 0; a.removeVisibility(b);\n"
         "return r + (a.hasVisibility(b) ? 1 : 0);",
         10},
        {"a.setFlag(empUser03, true); int r = a.getFlag(empUser03) ? 10 : 0; a.setFlag(empUser03, false);\n"
         "return r + (a.getFlag(empUser03) ? 1 : 0) + (a.flag == 0 ? 100 : 0);",
         110},
        {"a.setStat(\"Ore\", 10); a.subStat(\"Ore\", 4); a.subStat(\"Ore\", -1); a.addStat(\"Ore\", 0.5);\n"
         "return int(a.getStat(\"Ore\") * 10);",
         75},
        {"double r = a.getResearchRate(); a.addResearch(50); return a.getResearchRate() == r ? 1 : 0;", 1},
        {"return a.getLastMessage() is null ? 1 : 0;", 1},
        {"a.postMessage(\"first\"); a.postMessage(\"second\", \"war\", 2); return a.getLastMessage() == \"second\" ? 1 : 0;",
         1},
        {"return a.isAI() || !b.isAI() ? 0 : 1;", 1},
    });
}

TEST_F(EmpireScripts, TraitsComeAndGoOnlyOnce)
{
    // An unknown id is ignored without an exception, and so is removing a trait the empire lacks.
    // Had "hardy" been stored twice, a single removal would leave a copy behind and the second
    // case would give 1.
    expectCases(true, {
        {"a.addTrait(\"hardy\"); a.addTrait(\"hardy\"); a.addTrait(\"nonesuch\"); return a.hasTrait(\"hardy\") ? 1 : 0;", 1},
        {"a.removeTrait(\"agile\"); a.removeTrait(\"hardy\"); return a.hasTrait(\"hardy\") ? 1 : 0;", 0},
    });
    EXPECT_TRUE(e->traits.empty());
}

// The interface may read only its own empire: other empires' figures read as nothing, without an exception.
TEST_F(EmpireScripts, ClientScriptsSeeOnlyTheActiveEmpire)
{
    e->modifyStat(L"Ore", statSet, 5);
    other->modifyStat(L"Ore", statSet, 7);
    setActiveEmpire(e);
    // Ore stands at 5 for the active empire and 7 for the other. The first case gives 5 * 10 + 0 =
    // 50, where a readable `b` would make it 57. For `b`, getStatStats leaves the variables alone,
    // so v is still -1.
    expectCases(false, {
        {"return int(a.getStat(\"Ore\")) * 10 + int(b.getStat(\"Ore\"));", 50},
        {"double v = -1, g = -1, l = -1, d = -1; b.getStatStats(\"Ore\", v, g, l, d); return int(v);", -1},
        {"double v = -1, g = -1, l = -1, d = -1; a.getStatStats(\"Ore\", v, g, l, d); return int(v);", 5},
        {"return getEmpire(getEmpireCount()) is null ? 1 : 0;", 0, "Out of bounds when getting empire by index"},
    });
    // The active empire is global, so it is put back before the fixture's empires go away.
    setActiveEmpire(nullptr);
}

TEST_F(EmpireScripts, TheMessageWalkGoesFromTheNewestToTheOldest)
{
    e->addMiscMessage(L"one");
    e->addMessage(L"two", "war", 3, -1);
    e->addMiscMessage(L"three");
    // A do loop fits because prepare already stands on the newest message and nextMsg steps to an
    // older one. With an empty log, the first getMsg would raise an exception.
    const SnippetRun run = server("EmpireMessages m; m.prepare(a); int count = m.getCount();\n"
                                  "do { note(m.getMsg() + \" \" + m.getCategory() + \" \" + m.getPriority() + \" \" +\n"
                                  "          m.getID()); } while (m.nextMsg());\n"
                                  "return count;");
    EXPECT_EQ(run.exception, "");
    EXPECT_EQ(run.value, 3);
    // The last number is the message ID, given from 0 in the order of adding, so it falls as the
    // walk goes back in time. Messages added with addMiscMessage show as "misc" with priority 0.
    EXPECT_EQ(notes(), (std::vector<std::string>{"three misc 0 2", "two war 3 1", "one misc 0 0"}));
}

TEST_F(EmpireScripts, WalkersReportWhatTheyCannotGive)
{
    e->addTrait(L"hardy");
    // Counts and steps on an empty list answer quietly, while reading an entry that is not there
    // raises an exception. Stepping past the last trait also leaves the walker without one to
    // read. Preparing with null empties a prepared list: `a` has the message "only" by then, so a
    // list that kept its empire would count 1.
    expectCases(true, {
        {"EmpireMessages m; m.getMsg(); return 0;", 0, "Attempted to access invalid message list"},
        {"EmpireMessages m; m.prepare(b); if (m.nextMsg()) return 5; m.getMsg(); return 0;", 0,
         "Attempted to access invalid message in message list"},
        {"EmpireMessages m; a.postMessage(\"only\"); m.prepare(a); note(m.getMsg()); return m.nextMsg() ? 1 : 0;", 0},
        {"EmpireMessages m; m.prepare(a); m.prepare(null); return m.getCount();", 0},
        {"EmpireTraits t; t.getTrait(); return 0;", 0, "Attempted to access invalid trait list"},
        {"EmpireTraits t; t.prepare(a); note(t.getTrait().getName()); if (t.next()) return 5; t.getTrait(); return 0;",
         0, "Attempted to access invalid trait in trait list"},
        {"EmpireTraits t; t.prepare(b); return t.getCount() + (t.next() ? 10 : 0);", 0},
        {"EmpireTreaties t; t.getTreaty(0); return 0;", 0, "Attempted to access invalid treaty list"},
        {"EmpireTreaties t; t.prepare(a); t.getTreaty(t.getCount()); return 0;", 0,
         "Attempted to access out-of-bounds treaty in treaty list"},
    });
    EXPECT_EQ(notes(), (std::vector<std::string>{"only", "Hardy"}));
}

// A thread holds at most 16 reader/writer locks: a walker that cannot take its lock stays empty and the script is
// told, and every lock the script held is given back when it stops.
TEST_F(EmpireScripts, TheSeventeenthPreparedWalkerRaisesAnException)
{
    // Fifteen more empires, with the special one and the fixture's two, make at least the 17 that
    // the script needs.
    for (unsigned char id = 3; id <= 17; ++id)
        game->add(id, L"Filler");
    ASSERT_GE(getEmpireCount(), 17);
    std::string code = "int f() {\n";
    // Every walker is a separate variable in the function's outer scope and takes a different
    // empire's lock, so none is given back before the next is prepared: sixteen succeed and the
    // seventeenth is refused.
    for (int i = 0; i < 17; ++i)
        code += "EmpireMessages m" + std::to_string(i) + "; m" + std::to_string(i) + ".prepare(getEmpire(" +
                std::to_string(i) + "));\n";
    code += "return 1; }\n";
    const SnippetRun run = runSnippet(scriptState.serverEngine, code);
    ASSERT_TRUE(run.built) << log.text();
    EXPECT_EQ(run.exception, "Too many lists are prepared at once");
    // The exception stops the script halfway, so these zeros show that the walkers are destroyed,
    // and their locks released, on that way out too.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(getEmpire(i)->memberLock(lockMessages).writerCount(), 0) << "empire " << i << "\"s log is free";
}

// A walker holds its empire's member lock for writing while it is prepared, and its scope's end gives it back.
TEST_F(EmpireScripts, APreparedWalkerHoldsItsLockUntilItsScopeEnds)
{
    // The function has to be registered before the snippet is built, as the snippet calls it by
    // name.
    scriptState.serverEngine->RegisterGlobalFunction("int heldTraitLocks()", AngelScript::asFUNCTION(heldTraitLocks),
                                         AngelScript::asCALL_CDECL);
    // The inner braces end the walker before the second call: one writer inside and none after
    // gives 1 * 10 + 0 = 10.
    const SnippetRun run = server("int held = 0; { EmpireTraits t; t.prepare(a); held = heldTraitLocks(); }\n"
                                  "return held * 10 + heldTraitLocks();");
    EXPECT_EQ(run.exception, "");
    EXPECT_EQ(run.value, 10);
}

} // namespace
} // namespace qvtest
