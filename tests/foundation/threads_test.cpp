// Thread start, suspension by park permit, and the per-thread record's set-up and release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/rwlock.h"
#include "foundation/thread_data.h"
#include "foundation/threads.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace {

// ---------------------------------------------------------------- starting, suspending, resuming

TEST(Threads, AThreadStartedSuspendedRunsOnlyAfterItsResume)
{
    std::atomic<bool> ran{false};
    ThreadHandle slot;
    // The last argument says whether the thread runs at once; false leaves it parked until a
    // resume.
    startThread([&] { ran = true; }, slot, false);
    ASSERT_FALSE(slot.empty());
    // Gives a body that wrongly started the time to show itself. On a slow machine the sleep can
    // miss such a fault but not report a false one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(slot.finished());
    slot.resume();
    EXPECT_TRUE(qvtest::joinWithin(slot));
    EXPECT_TRUE(ran.load());
}

// A body that parks through its own slot as its first step finds itself named there, however soon it runs.
TEST(Threads, ABodyParksThroughItsSlotFromItsFirstStep)
{
    // The race between filling the slot and starting the body can come out right by luck, hence
    // many rounds.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        ThreadHandle slot;
        std::atomic<bool> parked{false};
        // suspend answers true just for a slot that names the calling thread, so the slot must be
        // filled before the body begins.
        startThread([&] { parked = slot.suspend(); }, slot, true);
        ASSERT_FALSE(slot.empty());
        // This may come before the body has parked; the permit is then kept and its suspend
        // returns at once.
        slot.resume();
        ASSERT_TRUE(slot.join());
        EXPECT_TRUE(parked.load()) << "the slot did not name the thread when its body began";
        slot.close();
    }
}

TEST(Threads, TheClassicEntryGetsItsArgument)
{
    static std::atomic<int> seen{0};
    int value = 41;
    ThreadHandle slot;
    // The lambda captures nothing so that it can pass as a plain function pointer, which is why
    // the result goes through a static. The argument points into this stack frame, so the thread
    // has to be joined before the test returns.
    startThread(&value, [](void* arg) -> unsigned { seen = *static_cast<int*>(arg) + 1; return 0; }, slot, true);
    ASSERT_TRUE(qvtest::joinWithin(slot));
    EXPECT_EQ(seen.load(), 42);
}

TEST(Threads, AResumeSentBeforeTheSuspendIsNotLost)
{
    std::atomic<bool> resumed{false};
    std::atomic<bool> passed{false};
    ThreadHandle slot;
    startThread(
        [&] {
            // Holds the body back until the resume has been sent, so the suspend below surely
            // comes second. It must find the kept permit, or the join runs into its deadline.
            ASSERT_TRUE(qvtest::waitUntil([&] { return resumed.load(); }));
            ThreadHandle self;
            currentThreadHandle(self).suspend();
            passed = true;
        },
        slot, true);
    slot.resume();
    resumed = true;
    ASSERT_TRUE(qvtest::joinWithin(slot));
    EXPECT_TRUE(passed.load());
}

TEST(Threads, ResumesDoNotPileUp)
{
    std::atomic<bool> go{false};
    std::atomic<int> passes{0};
    ThreadHandle slot;
    startThread(
        [&] {
            // The body waits until both resumes are in, so neither can be used up by a suspend in
            // between.
            ASSERT_TRUE(qvtest::waitUntil([&] { return go.load(); }));
            ThreadHandle self;
            currentThreadHandle(self);
            // The first suspend takes the single permit and the second parks until the third
            // resume. If resumes were counted, both passes would run through at once.
            for (int i = 0; i < 2; ++i) {
                self.suspend();
                ++passes;
            }
        },
        slot, true);
    slot.resume();
    slot.resume(); // a second resume before any suspend leaves the same single permit
    go = true;
    ASSERT_TRUE(qvtest::waitUntil([&] { return passes.load() >= 1; }));
    // Leaves time for a wrong second pass to be counted before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passes.load(), 1);
    slot.resume();
    ASSERT_TRUE(qvtest::joinWithin(slot));
    EXPECT_EQ(passes.load(), 2);
}

TEST(Threads, AThreadParkedThroughItsOwnHandleIsResumedByAnother)
{
    // The handle is a plain object written by one thread and read by another, so both sides take
    // this lock.
    std::mutex published;
    ThreadHandle theirs;
    std::atomic<bool> ready{false};
    std::atomic<bool> woke{false};
    ThreadHandle slot;
    startThread(
        [&] {
            ThreadHandle self;
            currentThreadHandle(self);
            {
                std::lock_guard<std::mutex> g(published);
                theirs = self;
            }
            ready = true;
            // ready is set before this call, so the resume may arrive first; the permit makes
            // either order work.
            self.suspend();
            woke = true;
        },
        slot, true);
    ASSERT_TRUE(qvtest::waitUntil([&] { return ready.load(); }));
    {
        std::lock_guard<std::mutex> g(published);
        EXPECT_TRUE(theirs == slot); // both handles name the same thread
        theirs.resume();
    }
    ASSERT_TRUE(qvtest::joinWithin(slot));
    EXPECT_TRUE(woke.load());
}

TEST(Threads, ManyHandshakesLoseNoResume)
{
    constexpr int rounds = 2000;
    std::atomic<int> steps{0};
    ThreadHandle slot;
    startThread(
        [&] {
            ThreadHandle self;
            currentThreadHandle(self);
            for (int i = 0; i < rounds; ++i) {
                self.suspend();
                ++steps;
            }
        },
        slot, true);
    // Strictly one resume per step: the next is sent after the last was counted, so two cannot
    // merge into one permit. The resume may fall before or after the body's suspend, and many
    // rounds give both orders a chance. A lost one shows as a wait that runs out.
    for (int i = 0; i < rounds; ++i) {
        slot.resume();
        ASSERT_TRUE(qvtest::waitUntil([&] { return steps.load() >= i + 1; }));
    }
    ASSERT_TRUE(qvtest::joinWithin(slot));
    EXPECT_EQ(steps.load(), rounds);
}

TEST(Threads, OnlyAThreadItselfCanSuspend)
{
    std::atomic<bool> stop{false};
    ThreadHandle slot;
    // Keeps the thread alive during the checks, so the refusal below is about whose thread it is
    // and not about a finished one.
    startThread([&] { EXPECT_TRUE(qvtest::waitUntil([&] { return stop.load(); })); }, slot, true);
    EXPECT_FALSE(slot.suspend()); // not ours: refused, and we do not park
    EXPECT_FALSE(ThreadHandle().suspend());
    stop = true;
    EXPECT_TRUE(qvtest::joinWithin(slot));
    EXPECT_TRUE(slot.finished());
}

TEST(Threads, HandlesOfTheCallerAndPrioritiesAreKept)
{
    ThreadHandle mine;
    currentThreadHandle(mine);
    EXPECT_TRUE(mine.isCurrentThread());
    EXPECT_FALSE(mine.join()); // a thread cannot wait for itself
    EXPECT_EQ(mine.priorityLevel(), 3);
    setThreadPriorityLevel(4, mine);
    EXPECT_EQ(mine.priorityLevel(), 4);
    setThreadPriorityLevel(9, mine); // no such level
    EXPECT_EQ(mine.priorityLevel(), 4);
    // This is the test program's own thread, so its level is put back for the tests that follow.
    setThreadPriorityLevel(3, mine);

    ThreadHandle copy = mine;
    mine.close();
    EXPECT_TRUE(mine.empty());
    EXPECT_TRUE(copy.isCurrentThread()); // closing one slot leaves the duplicate valid
}

TEST(Threads, ClosingEveryHandleOfARunningThreadLetsItFinish)
{
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    ThreadHandle slot;
    startThread(
        [&] {
            ASSERT_TRUE(qvtest::waitUntil([&] { return go.load(); }));
            // Must stay the body's last use of these locals: no handle is left to join, and the
            // test may return as soon as it sees the flag.
            done = true;
        },
        slot, true);
    slot.close();
    go = true;
    EXPECT_TRUE(qvtest::waitUntil([&] { return done.load(); })) << "the thread did not finish once its handles closed";
}

// ---------------------------------------------------------------- the per-thread record

// Script contexts stand in as distinct addresses; the hooks count how often each is created and released.
class ThreadDataContexts : public ::testing::Test {
protected:
    // The hooks run on the threads under test while this bookkeeping is shared by the whole
    // fixture, so both fake functions take this lock.
    static inline std::mutex guard;
    static inline std::map<AngelScript::asIScriptContext*, int> releases;
    static inline std::vector<AngelScript::asIScriptContext*> created;
    // A context is the address of one byte here, used for its identity and not as an object. One
    // test can hand out at most 256 of them.
    static inline char storage[256];
    static inline int nextSlot = 0;

    static AngelScript::asIScriptContext* fakeContext()
    {
        std::lock_guard<std::mutex> g(guard);
        auto* context = reinterpret_cast<AngelScript::asIScriptContext*>(&storage[nextSlot++]);
        created.push_back(context);
        return context;
    }
    static void fakeRelease(AngelScript::asIScriptContext* context)
    {
        std::lock_guard<std::mutex> g(guard);
        ++releases[context];
    }

    // Stands in for the script host; `engines` false is a host whose engines do not exist yet.
    struct FakeHooks : ThreadContextHooks {
        bool engines = true;
        // Without engines nothing is added to created, so a test can tell that no context was
        // made.
        AngelScript::asIScriptContext* createServerContext() override { return engines ? fakeContext() : nullptr; }
        AngelScript::asIScriptContext* createClientContext() override { return engines ? fakeContext() : nullptr; }
        void releaseContext(AngelScript::asIScriptContext* context) override { fakeRelease(context); }
    };

    void SetUp() override
    {
        // The installed hooks are a member of this fixture, so the earlier ones must be put back
        // before it is destroyed, or the global would point at a dead object.
        saved = threadContextHooks.get();
        // These are static and keep their content from one test to the next.
        releases.clear();
        created.clear();
        nextSlot = 0;
        threadContextHooks.install(&hooks);
    }
    void TearDown() override { threadContextHooks.install(saved); }

    // Runs the body on a thread of its own, so the main thread's record stays as the test program set it up.
    static void onOwnThread(const std::function<void()>& body)
    {
        qvtest::TestThread t(body);
        // Joining before the return lets the body use the caller's locals by reference, and lets
        // the caller read the records afterwards without the lock.
        t.join();
    }

    FakeHooks hooks;
    ThreadContextHooks* saved = nullptr;
};

TEST_F(ThreadDataContexts, SettingUpTwiceGivesFreshDataAndReleasesTheOldContextsOnce)
{
    onOwnThread([] {
        initThreadData();
        // The reference is used again after the second set-up and after the release: the record is
        // refilled in place and lives as long as its thread.
        ThreadData& d = threadData();
        // Use the record as the script host would: pooled and cached contexts besides the spares.
        d.serverContextPool.push_back(fakeContext());
        d.clientContextPool.push_back(fakeContext());
        d.contextCache[7] = fakeContext();
        d.formulaStack.push_back(1.5);
        auto* oldSpare = d.spareServerContext;
        // A copy, since the next set-up adds to created. It holds the two spares, the two pooled
        // contexts and the cached one.
        const std::vector<AngelScript::asIScriptContext*> firstSet = created;

        initThreadData();
        EXPECT_NE(d.spareServerContext, oldSpare);
        EXPECT_NE(d.spareServerContext, nullptr);
        EXPECT_NE(d.formulaNameSpaces, nullptr);
        EXPECT_TRUE(d.serverContextPool.empty());
        EXPECT_TRUE(d.clientContextPool.empty());
        EXPECT_TRUE(d.contextCache.empty());
        EXPECT_TRUE(d.formulaStack.empty());
        for (auto* context : firstSet)
            EXPECT_EQ(releases[context], 1);
        // count looks without inserting, so a spare that was not released leaves no entry behind.
        EXPECT_EQ(releases.count(d.spareServerContext), 0u);

        freeThreadData();
        EXPECT_EQ(d.spareServerContext, nullptr);
        EXPECT_EQ(d.spareClientContext, nullptr);
        EXPECT_EQ(d.formulaNameSpaces, nullptr);
    });
    // By now the thread has ended, so this also catches a second release made on its way out.
    for (auto* context : created)
        EXPECT_EQ(releases[context], 1);
    EXPECT_EQ(created.size(), 7u); // 2 spares + 3 used, then 2 spares
}

TEST_F(ThreadDataContexts, WithoutScriptEnginesTheSparesStayNull)
{
    hooks.engines = false;
    onOwnThread([] {
        initThreadData();
        EXPECT_EQ(threadData().spareServerContext, nullptr);
        EXPECT_EQ(threadData().spareClientContext, nullptr);
        // The formula name spaces do not depend on the script engines and are set up regardless.
        EXPECT_NE(threadData().formulaNameSpaces, nullptr);
        freeThreadData();
    });
    EXPECT_TRUE(created.empty());
}

TEST(ThreadData, EachThreadHasItsOwnRecord)
{
    ThreadData& mine = threadData();
    const int myIndex = mine.processingIndex;
    NameSpaces* mySpaces = mine.formulaNameSpaces;
    // The test relies on the main thread's record having been set up by the test program.
    ASSERT_NE(mySpaces, nullptr);

    // Sized before the threads start, so each can write its own element without a lock and nothing
    // is moved under them.
    std::vector<NameSpaces*> theirSpaces(4);
    std::vector<qvtest::TestThread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            initThreadData();
            threadData().processingIndex = i;
            theirSpaces[i] = threadData().formulaNameSpaces;
            // Invites the other threads to run in between; with a shared record their index would
            // now show up here.
            std::this_thread::yield();
            EXPECT_EQ(threadData().processingIndex, i);
            freeThreadData();
            EXPECT_EQ(threadData().formulaNameSpaces, nullptr);
        });
    for (auto& t : threads)
        t.join();
    // The threads have freed these by now, so the pointers are compared and not followed.
    for (NameSpaces* spaces : theirSpaces)
        EXPECT_NE(spaces, mySpaces);
    EXPECT_EQ(mine.processingIndex, myIndex);
    EXPECT_EQ(mine.formulaNameSpaces, mySpaces);
}

TEST(ThreadData, RegisteredCallbacksRunWithEverySetUpAndRelease)
{
    static std::atomic<int> inits{0}, frees{0};
    // A static initialiser runs once per process, so repeating the test does not register the pair
    // twice. The callbacks stay registered, which is why the counts below are compared as
    // differences.
    static const bool registered = (addThreadVarFuncs({[] { ++inits; }, [] { ++frees; }}, threadVarFuncsCount()), true);
    ASSERT_TRUE(registered);
    const int initsBefore = inits, freesBefore = frees;
    qvtest::TestThread([] {
        initThreadData();
        freeThreadData();
    }).join();
    EXPECT_EQ(inits - initsBefore, 1);
    EXPECT_EQ(frees - freesBefore, 1);
}

TEST(ThreadData, ReaderWriterHoldsSurviveASecondSetUp)
{
    qvtest::TestThread([] {
        initThreadData();
        RWLock lock;
        // false asks for a reader's hold, which claims the thread's first lock record.
        ASSERT_TRUE(lock.lock(false));
        initThreadData(); // the session sets its thread up again; the lock records belong to the thread
        ASSERT_TRUE(lock.lock(false)); // found as re-entry: would wait on nothing, but must not claim a new record
        // Both holds share one record, so the top stays at 1. Had the set-up cleared the records,
        // the lock could not match its holds with this thread, and the two unlocks would not bring
        // both counts back to 0.
        EXPECT_EQ(threadData().lockRecordTop, 1);
        lock.unlock(false);
        lock.unlock(false);
        EXPECT_EQ(lock.readerCount(), 0);
        EXPECT_EQ(threadData().lockRecordTop, 0);
        freeThreadData();
    }).join();
}

}
