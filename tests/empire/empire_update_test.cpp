// The empire's frame step: its steps in order, the design pass's pace, the command queue and the unlocked
// subsystems, with the design and research sides replaced by recorders.
#include <string>
#include <vector>

#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_commands.h"
#include "empire/empire_design_link.h"
#include "empire/internal/empire_jobs.h"
#include "empire/research/research_web.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"

using namespace qvtest;

namespace {

using Trace = std::vector<std::string>;

// Notes a step once however many times in a row it is reached.
void note(Trace& trace, const std::string& step)
{
    // Only neighbouring repeats are dropped: five designs visited in one pass give a single
    // "designs", but a step reached again after another one is noted again.
    if (trace.empty() || trace.back() != step)
        trace.push_back(step);
}

// Queued with new and handed over to the empire; the tests never delete one. The job it may queue
// in turn is built with false, so the chain ends after one more.
class RecordingJob : public empJob {
public:
    RecordingJob(Trace& t, const char* step, bool queueAnother) : trace(t), name(step), spawn(queueAnother) {}
    void run(empire& target) override
    {
        note(trace, name);
        if (spawn)
            target.addJob(new RecordingJob(trace, "queued by a job", false));
    }

private:
    Trace& trace;
    const char* name;
    bool spawn;
};

// Reports itself finished on the given run: with 3 it returns false twice and then true, so it
// needs three updates.
class RecordingCommand : public empCommand {
public:
    RecordingCommand(Trace& t, int runsLeft) : trace(t), runs(runsLeft) {}
    bool execute(empire&) override
    {
        note(trace, "commands");
        return --runs <= 0;
    }

private:
    Trace& trace;
    int runs;
};

// Takes the place of the empire's research; setting completes makes the next step report finished
// research, on which the update recomputes the subsystems.
class RecordingWeb : public research::CWeb {
public:
    explicit RecordingWeb(Trace& t) : trace(t) {}
    bool research(double, empire&) override
    {
        note(trace, "research");
        return completes;
    }
    Trace& trace;
    bool completes = false;
};

// Designs and definitions are opaque addresses here: the recorder never looks inside them.
class RecordingDesigns : public EmpireDesignLink {
public:
    // Installs itself as the global design link for exactly its own lifetime, so only one recorder
    // may exist at a time.
    explicit RecordingDesigns(Trace& t) : trace(t) { empireDesigns.install(this); }
    ~RecordingDesigns() override { empireDesigns.install(nullptr); }

    bool wantsUpdates(const hull_list* design) const override
    {
        note(trace, "designs");
        visited.push_back(design);
        return true;
    }
    hull_list* getNewestLayout(empire&, hull_list* design, float) override
    {
        // A returned address other than the one passed in means the design was revised. The
        // address of revisionStorage serves for that, as it cannot equal an entry in the design
        // table.
        return design == revisedOnVisit ? reinterpret_cast<hull_list*>(&revisionStorage) : design;
    }
    unsigned subSystemDefCount() const override { return unsigned(levels.size()); }
    const SubSystemDef* subSystemDefAt(unsigned index) const override { return def(index); }
    // The level is written even when the answer is no; a definition counts as unlocked only above
    // 0.
    bool unlockLevel(const SubSystemDef* type, NameSpaces&, float& level) const override
    {
        level = levels[indexOf(type)];
        return level > 0;
    }
    void markUnlocked(const SubSystemDef* type, uint32_t mask) override { unlockedBy[indexOf(type)] |= mask; }
    SubSystemNotice describe(const SubSystemDef* type) const override
    {
        // The number and the name carry the index, so a message can be traced to its definition.
        // Only definition 1 has the flag set, which selects the other message wording.
        const size_t i = indexOf(type);
        return {uint32_t(100 + i), L"Def" + std::to_wstring(i), i == 1};
    }

    // Definition i is the address of byte i in defStorage, and indexOf subtracts to get i back.
    // There is room for eight, so levels must not hold more.
    const SubSystemDef* def(size_t index) const { return reinterpret_cast<const SubSystemDef*>(&defStorage[index]); }
    size_t indexOf(const SubSystemDef* type) const { return size_t(reinterpret_cast<const char*>(type) - defStorage); }

    Trace& trace;
    mutable std::vector<const hull_list*> visited;
    hull_list* revisedOnVisit = nullptr;
    char revisionStorage = 0;
    char defStorage[8] = {};
    std::vector<float> levels;
    uint32_t unlockedBy[8] = {};
};

class EmpireUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        setGameTime(0);
        red = empires.add(1, L"Red", true);
        auto recorder = std::make_unique<RecordingWeb>(trace);
        // The empire takes ownership of the web; the raw pointer stays valid as long as the empire
        // keeps it and lets a test set completes.
        web = recorder.get();
        red->researchWeb = std::move(recorder);
    }
    // Runs before the members are destroyed, so the empire never goes with these addresses still
    // in its table.
    void TearDown() override
    {
        red->designs.clear(); // opaque addresses, not designs
        setGameTime(0);
    }
    // `count` opaque designs in the empire's table.
    void fillDesigns(size_t count)
    {
        // The table follows the byte order of designStorage, which lets visitedIndices turn an
        // address back into an index; 16 is the limit.
        for (size_t i = 0; i < count; ++i)
            red->designs.push_back(reinterpret_cast<hull_list*>(&designStorage[i]));
    }
    // Empties the record as well, so each call returns only the visits since the one before.
    std::vector<size_t> visitedIndices()
    {
        std::vector<size_t> out;
        for (const hull_list* d : designs.visited)
            out.push_back(size_t(reinterpret_cast<const char*>(d) - designStorage));
        designs.visited.clear();
        return out;
    }

    // The order matters: the recorder refers to the trace, and as members are destroyed in
    // reverse, the empires go while the design link is still installed.
    Trace trace;
    RecordingDesigns designs{trace};
    GameEmpires empires;
    empire* red = nullptr;
    RecordingWeb* web = nullptr;
    char designStorage[16] = {};
};

TEST_F(EmpireUpdate, StepsRunInOrderAndAClientLeavesTheDesignsToTheServer)
{
    struct Case {
        bool client;
        Trace expected;
    };
    const Case cases[] = {
        {false, {"jobs", "queued by a job", "designs", "research", "commands"}},
        {true, {"jobs", "queued by a job", "research", "commands"}},
    };
    fillDesigns(1);
    double now = 0;
    for (const Case& c : cases) {
        FakeNetwork network(c.client, false);
        trace.clear();
        // Two seconds a case make a design pass due each time, so its absence from the client's
        // trace comes from the role and not from the clock.
        now += 2;
        setGameTime(now);
        // The command is queued before the job on purpose for the check: the expected order comes
        // from the update, not from the order of queueing.
        red->addCommand(new RecordingCommand(trace, 1));
        red->addJob(new RecordingJob(trace, "jobs", true));
        red->update(0.1f);
        EXPECT_EQ(trace, c.expected) << (c.client ? "client" : "server");
        EXPECT_EQ(getActiveEmpire(), red);
    }
}

TEST_F(EmpireUpdate, TheDesignPassLooksAtFiveDesignsAGameSecondAndWaitsAfterARevision)
{
    fillDesigns(12);
    struct Step {
        double time;
        std::vector<size_t> visited;
    };
    // The times are chosen around the one-second wait: 2.0 is only 0.5 s after the pass at 1.5,
    // while 2.6 is 1.1 s after it. Each pass goes on where the last one stopped, so with 12
    // designs the third reads 10, 11 and then 0, 1, 2.
    const Step steps[] = {
        {1.5, {0, 1, 2, 3, 4}},
        {2.0, {}},                     // within the second
        {2.6, {5, 6, 7, 8, 9}},
        {3.7, {10, 11, 0, 1, 2}},       // wraps to the start
    };
    for (const Step& s : steps) {
        setGameTime(s.time);
        red->update(0.01f);
        EXPECT_EQ(visitedIndices(), s.visited) << "at " << s.time;
    }
    // The last pass ended at 2, so this one would cover 3 to 7; revising design 4 stops it after
    // two visits.
    designs.revisedOnVisit = red->designs[4];
    setGameTime(4.8);
    red->update(0.01f);
    EXPECT_EQ(visitedIndices(), (std::vector<size_t>{3, 4})) << "a revision ends the pass";
    designs.revisedOnVisit = nullptr;
    setGameTime(5.9);
    red->update(0.01f);
    EXPECT_EQ(visitedIndices(), (std::vector<size_t>{4, 5, 6, 7, 8})) << "the revised design is looked at again";
}

TEST_F(EmpireUpdate, CommandsStayQueuedUntilTheyFinish)
{
    red->addCommand(new RecordingCommand(trace, 1));
    red->addCommand(new RecordingCommand(trace, 3));
    red->update(0.1f);
    // The first command is done after one run; the second has two of its three left.
    EXPECT_EQ(red->commandCount(), 1u);
    red->update(0.1f);
    red->update(0.1f);
    EXPECT_EQ(red->commandCount(), 0u);
    // Would need five updates, so it is certainly unfinished when the queue is cleared.
    red->addCommand(new RecordingCommand(trace, 5));
    red->clearCommands();
    EXPECT_EQ(red->commandCount(), 0u);
}

TEST_F(EmpireUpdate, UnlockedSubsystemsAreAnnouncedOnlyAfterTheFirstComputation)
{
    // Of four definitions only 0 and 2 are above 0, so two levels are recorded and only those two
    // are marked with the empire's mask.
    designs.levels = {1.0f, 0.0f, 2.0f, 0.0f};
    red->updateSubSystems();
    EXPECT_TRUE(red->getMessages().empty()) << "the starting subsystems are not news";
    EXPECT_EQ(red->getSubSysLevels().size(), 2u);
    EXPECT_EQ(designs.unlockedBy[0], red->mask);
    EXPECT_EQ(designs.unlockedBy[1], 0u);

    // Research completes: the update recomputes.
    designs.levels = {3.0f, 1.0f, 0.0f, 0.5f};
    web->completes = true;
    red->update(0.1f);
    float level = 0;
    // Definition 0 rises from 1 to 3, while definition 2 now reports 0 and still keeps its 2.
    ASSERT_TRUE(red->getSubSysLevel(designs.def(0), level));
    EXPECT_EQ(level, 3.0f);
    ASSERT_TRUE(red->getSubSysLevel(designs.def(2), level)) << "an unlock is never taken back";
    EXPECT_EQ(level, 2.0f);
    std::vector<std::wstring> texts;
    // Only 1 and 3 are newly open, so there are two messages: the higher level of 0 is no news.
    // Other categories are left out of the count.
    for (const empire::Message& m : red->getMessages())
        if (m.category == "research")
            texts.push_back(m.text);
    ASSERT_EQ(texts.size(), 2u);
    // The link number is 100 plus the index, and the flag on definition 1 gives it the Struct
    // wording where 3 gets the SubSys one.
    EXPECT_EQ(texts[0], L"#c:green##link:h:qv-ss:101##EM_StructUnlockedDef1#link##c#");
    EXPECT_EQ(texts[1], L"#c:green##link:h:qv-ss:103##EM_SubSysUnlockedDef3#link##c#");
    EXPECT_TRUE(red->researchChanged.load());
}

TEST_F(EmpireUpdate, PreparingResearchOpensTheStartingSubsystemsAtOnce)
{
    designs.levels = {1.0f, 0.0f, 2.0f, 0.0f};
    // No update runs in this test, so the two levels can only come from this call.
    red->prepareResearch();
    EXPECT_EQ(red->getSubSysLevels().size(), 2u) << "known before any research step finishes";
    EXPECT_EQ(designs.unlockedBy[2], red->mask);
    EXPECT_TRUE(red->getMessages().empty());
}

TEST_F(EmpireUpdate, AClientRecordsUnlocksWithoutAnnouncingThem)
{
    FakeNetwork network(true, false);
    designs.levels = {1.0f, 0.0f};
    red->updateSubSystems();
    designs.levels = {1.0f, 1.0f};
    // The first computation is silent on a server too; it is this second one, which opens
    // definition 1, that shows a client staying quiet.
    red->updateSubSystems();
    EXPECT_EQ(red->getSubSysLevels().size(), 2u);
    EXPECT_TRUE(red->getMessages().empty());
}

} // namespace
