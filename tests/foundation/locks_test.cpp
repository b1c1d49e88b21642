// The re-entrant Mutex, the reader/writer lock and the system lock protocol, alone and under many threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "foundation/foundation_state.h"
#include "foundation/lock_waits.h"
#include "foundation/mutex.h"
#include "foundation/object_systems_lock.h"
#include "foundation/rwlock.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace {

// A thread that runs the body with its per-thread record set up, as every thread of the game does.
qvtest::TestThread threadWithData(std::function<void()> body,
    std::source_location started = std::source_location::current())
{
    return qvtest::TestThread(
        [body = std::move(body)] {
            initThreadData();
            body();
            freeThreadData();
        },
        started);
}

// Runs body(index) on `count` such threads and waits for all.
void runThreads(int count, const std::function<void(int)>& body)
{
    std::vector<qvtest::TestThread> threads;
    for (int i = 0; i < count; ++i)
        threads.push_back(threadWithData([&body, i] { body(i); }));
    for (auto& t : threads)
        t.join();
}

// Whether the thread `tid` of this process is asleep in the kernel ('S' in its stat line), as a futex wait leaves it;
// a thread that spins or yields in a loop is running or runnable ('R').
bool threadSleeps(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')'); // the name in parentheses may hold spaces
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

// ---------------------------------------------------------------- Mutex

TEST(Mutex, CountersStayExactUnderManyThreads)
{
    Mutex m;
    long long counter = 0;
    constexpr int perThread = 20000;
    runThreads(8, [&](int index) {
        for (int i = 0; i < perThread; ++i) {
            // Half the threads block in the kernel, half spin, and every other pass re-enters.
            if (index % 2)
                m.lockBlocking();
            else
                m.lock();
            if (i % 2)
                m.lock();
            ++counter;
            if (i % 2)
                m.unlock();
            m.unlock();
        }
    });
    EXPECT_EQ(counter, 8LL * perThread);
    EXPECT_TRUE(m.tryLock());
    m.unlock();
}

TEST(Mutex, ReleaseAllGivesEveryHoldAwayAndRelockTakesThemBack)
{
    Mutex m;
    m.lock();
    m.lock();
    m.lock();
    EXPECT_EQ(m.depthOfCurrentThread(), 3);
    EXPECT_EQ(m.releaseAll(), 3);
    EXPECT_FALSE(m.heldByCurrentThread());
    EXPECT_EQ(m.releaseAll(), 0);

    std::atomic<bool> taken{false}, letGo{false};
    qvtest::TestThread other([&] {
        EXPECT_TRUE(m.tryLock());
        taken = true;
        ASSERT_TRUE(qvtest::waitUntil([&] { return letGo.load(); }));
        m.unlock();
    });
    ASSERT_TRUE(qvtest::waitUntil([&] { return taken.load(); }));
    EXPECT_FALSE(m.tryLock());
    letGo = true;
    m.relock(3); // waits (blocked, not spinning) until the other thread lets go
    EXPECT_EQ(m.depthOfCurrentThread(), 3);
    other.join();
    for (int i = 0; i < 3; ++i)
        m.unlock();
    EXPECT_EQ(m.depthOfCurrentThread(), 0);
}

// A waiter that finds the lock held spins only briefly, then sleeps on it in the kernel until the holder
// lets go; the owner's re-entrant holds all have to go before it is woken, a try by a third thread still fails
// meanwhile, and the wait is counted in the waiter's lock-wait time, not in the holder's.
TEST(Mutex, AWaiterSleepsUntilTheLastHoldGoesAndIsWokenByIt)
{
    Mutex m;
    m.lock();
    m.lock();
    const std::uint64_t holderWaitedBefore = lockWaitNanoseconds();
    std::atomic<bool> got{false};
    std::atomic<std::uint64_t> waited{0};
    std::atomic<pid_t> waiterId{0};
    qvtest::TestThread waiter([&] {
        waiterId = gettid();
        m.lock();
        got = true;
        waited = lockWaitNanoseconds();
        m.unlock();
    });
    ASSERT_TRUE(qvtest::waitUntil([&] { return waiterId.load() != 0 && threadSleeps(waiterId.load()); }))
        << "the waiter never went to sleep";
    std::atomic<bool> tried{false}, triedTaken{false};
    qvtest::TestThread third([&] {
        triedTaken = m.tryLock();
        tried = true;
    });
    third.join();
    EXPECT_TRUE(tried.load());
    EXPECT_FALSE(triedTaken.load()) << "a try while the lock is held and slept on";
    m.unlock();
    EXPECT_FALSE(waiter.endsWithin(std::chrono::milliseconds(20))) << "woken while a re-entrant hold remained";
    EXPECT_FALSE(got.load());
    m.unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_GT(waited.load(), 0u);
    EXPECT_EQ(lockWaitNanoseconds(), holderWaitedBefore) << "taking a free lock reads no clock and adds nothing";
    EXPECT_TRUE(m.tryLock());
    m.unlock();
}

// Many threads hold the lock long enough that the others sleep, each release waking one: a wake-up lost between a
// sleeper's count and its sleep would leave a thread asleep on a free lock, and the joins (with their deadline)
// would fail. Also with the blocking form and the reader/writer lock's sleeping writers and readers.
TEST(Mutex, NoWakeUpIsLostUnderContention)
{
    Mutex m;
    RWLock rw;
    long long counter = 0, rwCounter = 0;
    constexpr int rounds = 4000;
    runThreads(8, [&](int index) {
        for (int i = 0; i < rounds; ++i) {
            if (index % 3 == 0)
                m.lockBlocking();
            else
                m.lock();
            ++counter;
            // Held past the waiters' spin now and then, so that they go to sleep.
            if (i % 64 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            m.unlock();
            RWLockGuard g(rw, (index + i) % 4 == 0);
            if ((index + i) % 4 == 0) {
                ++rwCounter;
                if (i % 128 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
    });
    EXPECT_EQ(counter, 8LL * rounds);
    EXPECT_EQ(rwCounter, 2LL * rounds);
    EXPECT_TRUE(m.tryLock());
    m.unlock();
    EXPECT_EQ(rw.readerCount() + rw.writerCount(), 0);
}

// ---------------------------------------------------------------- RWLock

TEST(RWLock, WritersExcludeEveryoneUnderManyThreads)
{
    RWLock lock;
    long long first = 0, second = 0; // a writer changes both; a reader must never see them differ
    std::atomic<int> torn{0};
    constexpr int rounds = 3000;
    runThreads(8, [&](int index) {
        for (int i = 0; i < rounds; ++i) {
            const bool writer = (index + i) % 3 == 0;
            if (writer) {
                RWLockGuard g(lock, true);
                ++first;
                if (i % 4 == 0) { // a read inside the own write, kept past the write's end half the time
                    lock.lock(false);
                    ++second;
                    g.release();
                    lock.unlock(false);
                } else {
                    ++second;
                }
            } else if (i % 5 == 0) { // read, then convert to write
                lock.lock(false);
                lock.lock(true);
                ++first;
                ++second;
                lock.unlock(true);
                lock.unlock(false); // no read left: gives back the converted hold
            } else {
                RWLockGuard g(lock, false);
                if (first != second)
                    ++torn;
            }
        }
    });
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(lock.readerCount(), 0);
    EXPECT_EQ(lock.writerCount(), 0);
    EXPECT_FALSE(lock.writerIsActive());
}

TEST(RWLock, AReaderReentersWhileAWriterWaitsAndNewReadersQueueBehindIt)
{
    RWLock lock;
    ASSERT_TRUE(lock.lock(false));
    std::atomic<bool> wrote{false};
    std::atomic<bool> lateReaderSawWrite{false};
    qvtest::TestThread writer = threadWithData([&] {
        RWLockGuard g(lock, true);
        wrote = true;
    });
    ASSERT_TRUE(qvtest::waitUntil([&] { return lock.writerCount() == 1; }));
    // Waits for nothing: the thread already reads.
    ASSERT_TRUE(lock.lock(false));
    EXPECT_EQ(lock.readerCount(), 2);
    qvtest::TestThread lateReader = threadWithData([&] {
        RWLockGuard g(lock, false);
        lateReaderSawWrite = wrote.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(wrote.load());
    lock.unlock(false);
    lock.unlock(false);
    writer.join();
    lateReader.join();
    EXPECT_TRUE(wrote.load());
    EXPECT_TRUE(lateReaderSawWrite.load()); // the waiting writer went first
}

TEST(RWLock, AReaderThatAsksForWriteWritesOnceTheOtherReadersLeave)
{
    RWLock lock;
    ASSERT_TRUE(lock.lock(false));
    std::atomic<bool> writing{false};
    qvtest::TestThread converter = threadWithData([&] {
        lock.lock(false);
        lock.lock(true);
        writing = true;
        EXPECT_EQ(lock.readerCount(), 0);
        lock.unlock(false); // gives back a write hold: the read became one
        EXPECT_TRUE(lock.writerIsActive());
        lock.unlock(false);
        EXPECT_FALSE(lock.writerIsActive());
    });
    // One write request plus the converted read.
    ASSERT_TRUE(qvtest::waitUntil([&] { return lock.writerCount() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(writing.load());
    lock.unlock(false);
    converter.join();
    EXPECT_TRUE(writing.load());
    EXPECT_EQ(lock.writerCount(), 0);
    EXPECT_EQ(lock.readerCount(), 0);
}

TEST(RWLock, TwoConvertingReadersBothEndUpWriting)
{
    RWLock lock;
    std::atomic<int> holdingRead{0}, doneWriting{0};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int writes = 0;
    constexpr int rounds = 200;
    runThreads(2, [&](int) {
        for (int round = 0; round < rounds; ++round) {
            lock.lock(false);
            // Both hold a read before either asks to write.
            ++holdingRead;
            ASSERT_TRUE(qvtest::waitUntil([&] { return holdingRead.load() >= 2 * (round + 1); }));
            lock.lock(true);
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            ++writes;
            inside.fetch_sub(1);
            lock.unlock(true);
            lock.unlock(false);
            // Neither reads for the next round while the other still waits to write in this one.
            ++doneWriting;
            ASSERT_TRUE(qvtest::waitUntil([&] { return doneWriting.load() >= 2 * (round + 1); }));
        }
    });
    EXPECT_EQ(writes, 2 * rounds);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(lock.writerCount(), 0);
}

TEST(RWLock, AWaitingWriterIsNotGrantedWhileThePreviousWriterStillReads)
{
    RWLock lock;
    ASSERT_TRUE(lock.lock(true));
    std::atomic<bool> secondWriting{false};
    qvtest::TestThread second = threadWithData([&] {
        RWLockGuard g(lock, true);
        secondWriting = true;
    });
    // Let the second writer pass its reader check (there are none yet) and wait for the write.
    ASSERT_TRUE(qvtest::waitUntil([&] { return lock.writerCount() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(lock.lock(false)); // a read inside our write...
    lock.unlock(true);             // ...that we keep when the write ends
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(secondWriting.load());
    lock.unlock(false);
    second.join();
    EXPECT_TRUE(secondWriting.load());
}

TEST(RWLock, ReleasingTheMiddleOfThreeKeepsTheOthersRecords)
{
    RWLock a, b, c;
    ThreadData& d = threadData();
    const int baseTop = d.lockRecordTop;
    ASSERT_TRUE(a.lock(false));
    ASSERT_TRUE(b.lock(true));
    ASSERT_TRUE(c.lock(false));
    EXPECT_EQ(d.lockRecordTop, baseTop + 3);
    b.unlock(true);
    EXPECT_EQ(d.lockRecordTop, baseTop + 3); // a hole, not the top
    EXPECT_EQ(getThreadLockRecord(&a)->readDepth, 1);
    EXPECT_EQ(getThreadLockRecord(&c)->readDepth, 1);
    ASSERT_TRUE(b.lock(false)); // fills the hole
    EXPECT_EQ(d.lockRecordTop, baseTop + 3);
    c.unlock(false);
    b.unlock(false);
    a.unlock(false);
    EXPECT_EQ(d.lockRecordTop, baseTop);
    for (RWLock* l : {&a, &b, &c}) {
        SCOPED_TRACE(testing::Message() << "lock " << (l == &a ? "a" : l == &b ? "b" : "c"));
        EXPECT_EQ(l->readerCount() + l->writerCount(), 0);
    }
}

TEST(RWLock, ASeventeenthLockIsRefusedAndReported)
{
    std::vector<RWLock> locks(maxThreadLockRecords + 1);
    for (int i = 0; i < maxThreadLockRecords; ++i) {
        SCOPED_TRACE(testing::Message() << "lock " << i);
        ASSERT_TRUE(locks[i].lock(i % 2 == 0));
    }
    RWLock& extra = locks.back();
    {
        qvtest::LogCapture log;
        EXPECT_FALSE(extra.lock(true));
        RWLockGuard guard(extra, false);
        EXPECT_FALSE(guard.holds());
        extra.unlock(true); // not held: reported, changes nothing
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 3u) << log.text();
        EXPECT_NE(lines[0].find("at most 16"), std::string::npos);
    }
    EXPECT_EQ(extra.writerCount() + extra.readerCount(), 0);
    for (int i = maxThreadLockRecords - 1; i >= 0; --i)
        locks[i].unlock(i % 2 == 0);
    EXPECT_TRUE(extra.lock(true)); // a record is free again
    extra.unlock(true);
    EXPECT_EQ(threadData().lockRecordTop, 0);
}

TEST(RWLock, TheGuardGivesItsHoldBackOnceWhetherReleasedOrDestroyed)
{
    RWLock lock;
    {
        RWLockGuard g(lock, true);
        EXPECT_TRUE(lock.writerIsActive());
        g.release();
        EXPECT_FALSE(lock.writerIsActive());
        EXPECT_FALSE(g.holds());
    }
    {
        RWLockGuard g(lock, false);
        EXPECT_EQ(lock.readerCount(), 1);
    }
    EXPECT_EQ(lock.readerCount(), 0);
    EXPECT_EQ(lock.writerCount(), 0);
}

// ---------------------------------------------------------------- system locks

struct TestSystem final : SystemLockable {
    explicit TestSystem(unsigned id) : uid(id) {}
    unsigned lockOrderUID() const override { return uid; }
    unsigned uid;
};

// An object whose enclosing system follows a script: the n-th query answers path[n] (the last one from then on).
struct TestObject final : SystemResident {
    explicit TestObject(std::vector<SystemLockable*> systems) : path(std::move(systems)) {}
    SystemLockable* enclosingSystem() const override
    {
        const size_t n = queries++;
        return path[std::min(n, path.size() - 1)];
    }
    std::vector<SystemLockable*> path;
    mutable size_t queries = 0;
};

// A processing thread's view: it ticks `home`, holding its lock at some depth.
class HomeSystem : public ::testing::Test {
protected:
    void enterHome(int depth)
    {
        for (int i = 0; i < depth; ++i)
            home.lock.lock();
        threadData().homeSystem = &home;
    }
    void TearDown() override
    {
        ThreadData& d = threadData();
        d.homeSystem = nullptr;
        home.lock.releaseAll();
        EXPECT_EQ(d.foreignLockCount, 0);
        EXPECT_EQ(d.savedHomeCount, 0);
    }

    // Holds a system on another thread until the returned function is called.
    std::function<void()> holdElsewhere(SystemLockable& system)
    {
        auto letGo = std::make_shared<std::atomic<bool>>(false);
        auto taken = std::make_shared<std::atomic<bool>>(false);
        auto t = std::make_shared<qvtest::TestThread>([&system, letGo, taken] {
            system.lock.lock();
            *taken = true;
            ASSERT_TRUE(qvtest::waitUntil([&] { return letGo->load(); }));
            system.lock.unlock();
        });
        EXPECT_TRUE(qvtest::waitUntil([&] { return taken->load(); })) << "the other thread never took the lock";
        return [t, letGo] {
            *letGo = true;
            t->join();
        };
    }

    TestSystem home{5}, foreign{9}, third{2};
};

TEST_F(HomeSystem, AForeignLockGivesTheHomeUpEntirelyUntilTheLastForeignOneIsBack)
{
    enterHome(2);
    ThreadData& d = threadData();
    lockSystem(&foreign, false);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 0);
    EXPECT_EQ(d.savedHomeCount, 2);
    EXPECT_TRUE(tryLockSystem(&third));
    EXPECT_EQ(d.foreignLockCount, 2);
    unlockSystem(&foreign);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 0); // still one foreign lock held
    unlockSystem(&third);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 2);
    EXPECT_EQ(foreign.lock.depthOfCurrentThread() + third.lock.depthOfCurrentThread(), 0);
}

TEST_F(HomeSystem, AFailedTryOnABusyThirdSystemKeepsTheForeignOneAndNotTheHome)
{
    enterHome(2);
    auto release = holdElsewhere(third);
    lockSystem(&foreign, false);
    EXPECT_FALSE(tryLockSystem(&third));
    EXPECT_EQ(foreign.lock.depthOfCurrentThread(), 1);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 0);
    EXPECT_EQ(threadData().foreignLockCount, 1);
    unlockSystem(&foreign);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 2);
    release();
}

TEST_F(HomeSystem, AFailedTryAsTheOnlyForeignLockTakesTheHomeBack)
{
    enterHome(1);
    auto release = holdElsewhere(foreign);
    EXPECT_FALSE(tryLockSystem(&foreign));
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 1);
    EXPECT_EQ(threadData().foreignLockCount, 0);
    release();
}

TEST_F(HomeSystem, LockingTheHomeItselfHandsNothingOver)
{
    enterHome(1);
    lockSystem(&home, false);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 2);
    EXPECT_EQ(threadData().foreignLockCount, 0);
    unlockSystem(&home);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 1);
}

TEST(SystemLock, ProcessingThreadsLockingEachOthersHomesDoNotDeadlock)
{
    TestSystem homes[2] = {TestSystem(1), TestSystem(2)};
    long long counters[2] = {0, 0}; // each guarded by its system: touched by its owner and by the other thread
    constexpr int rounds = 3000;
    runThreads(2, [&](int index) {
        SystemLockable& mine = homes[index];
        SystemLockable& theirs = homes[1 - index];
        mine.lock.lock();
        threadData().homeSystem = &mine;
        for (int i = 0; i < rounds; ++i) {
            lockSystem(&theirs, i % 7 == 0);
            ++counters[1 - index];
            unlockSystem(&theirs);
            ASSERT_EQ(mine.lock.depthOfCurrentThread(), 1);
            ++counters[index]; // under the home lock, taken back by the unlock
        }
        threadData().homeSystem = nullptr;
        mine.lock.unlock();
    });
    EXPECT_EQ(counters[0], 2LL * rounds);
    EXPECT_EQ(counters[1], 2LL * rounds);
}

TEST(SystemLock, PairsTakenInOppositeOrderNeverDeadlock)
{
    TestSystem a(10), b(20);
    long long counter = 0;
    constexpr int rounds = 5000;
    runThreads(4, [&](int index) {
        for (int i = 0; i < rounds; ++i) {
            if (index % 2)
                lockSystemPair(&a, &b);
            else
                lockSystemPair(&b, &a);
            ++counter;
            unlockSystem(&a);
            unlockSystem(&b);
        }
    });
    EXPECT_EQ(counter, 4LL * rounds);
    EXPECT_EQ(a.lockWaiters.load() + b.lockWaiters.load() + a.urgentWaiters.load(), 0);
}

TEST(SystemLock, ObjectSystemsAreLockedOnceEachAndReleasedTheSame)
{
    TestSystem s(3), t(4);
    TestObject inS1({&s}), inS2({&s}), inT({&t});
    struct Case {
        const SystemResident* a;
        const SystemResident* b;
        int depthS, depthT;
    };
    const Case cases[] = {
        {&inS1, nullptr, 1, 0}, // (a, null) locks a
        {nullptr, &inT, 0, 1},
        {&inS1, &inS2, 1, 0},   // one system for both: locked once
        {&inS1, &inT, 1, 1},
        {nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const LockedSystems held = lockSystemsOf(c.a, c.b);
        EXPECT_EQ(s.lock.depthOfCurrentThread(), c.depthS);
        EXPECT_EQ(t.lock.depthOfCurrentThread(), c.depthT);
        unlockSystems(held);
        EXPECT_EQ(s.lock.depthOfCurrentThread() + t.lock.depthOfCurrentThread(), 0);
    }
}

TEST(SystemLock, AnObjectThatMovesWhileWeWaitIsLockedInItsNewSystem)
{
    TestSystem s(3), t(4);
    TestObject mover({&s, &t}); // answers s once, then t for good
    const LockedSystems held = lockSystemsOf(&mover, nullptr);
    EXPECT_EQ(s.lock.depthOfCurrentThread(), 0);
    EXPECT_EQ(t.lock.depthOfCurrentThread(), 1);
    unlockSystems(held);
    EXPECT_EQ(t.lock.depthOfCurrentThread(), 0);
}

// The holder itself may move an object to another system (a reparenting under the lock): the unlock gives back the
// locks that were taken, not those of the systems the objects lie in now. On a processing thread the home lock then
// comes back at its old depth.
TEST_F(HomeSystem, ObjectsThatMovedWhileHeldGiveBackTheLocksTheyTook)
{
    enterHome(2);
    TestSystem t(4), u(7);
    // Asked twice while locking (before and after), then once more by a recomputing unlock: by then it has moved.
    TestObject moves({&foreign, &foreign, &t});
    TestObject stays({&u});
    {
        const ObjectSystemsGuard hold(&moves, &stays);
        EXPECT_EQ(foreign.lock.depthOfCurrentThread(), 1);
        EXPECT_EQ(u.lock.depthOfCurrentThread(), 1);
        EXPECT_EQ(home.lock.depthOfCurrentThread(), 0) << "the home lock is given up while foreign ones are held";
        EXPECT_EQ(moves.enclosingSystem(), &t) << "the object has moved meanwhile";
    }
    EXPECT_EQ(foreign.lock.depthOfCurrentThread(), 0) << "the lock taken is the lock given back";
    EXPECT_EQ(t.lock.depthOfCurrentThread(), 0);
    EXPECT_EQ(u.lock.depthOfCurrentThread(), 0);
    EXPECT_EQ(home.lock.depthOfCurrentThread(), 2);
    EXPECT_EQ(threadData().foreignLockCount, 0);
}

// Null stands for "no system": on a processing thread no call on it gives the home lock up, takes it again or counts
// a foreign hold (which would leave the home unlocked, or re-lock it at a wrong depth, on the next real unlock).
TEST(SystemLock, NullSystemsAreNeverLocked)
{
    TestSystem home(5);
    const TestObject nowhere({nullptr});
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"lock", [] { lockSystem(nullptr, true); }},
        {"try", [] { EXPECT_TRUE(tryLockSystem(nullptr)); }},
        {"unlock", [] { unlockSystem(nullptr); }},
        {"pair", [] { lockSystemPair(nullptr, nullptr); }},
        {"objects in no system and their unlock", [&] { unlockSystems(lockSystemsOf(&nowhere, nullptr)); }},
    };
    home.lock.lock();
    home.lock.lock();
    ThreadData& d = threadData();
    d.homeSystem = &home;
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(home.lock.depthOfCurrentThread(), 2) << "the home lock changed hands";
        EXPECT_EQ(d.foreignLockCount, 0);
        EXPECT_EQ(d.savedHomeCount, 0);
    }
    d.homeSystem = nullptr;
    home.lock.releaseAll();
}

TEST(SystemLock, SingleThreadedModeSwitchesLockingOff)
{
    TestSystem s(1);
    std::atomic<bool> letGo{false}, taken{false};
    qvtest::TestThread holder([&] {
        s.lock.lock();
        taken = true;
        ASSERT_TRUE(qvtest::waitUntil([&] { return letGo.load(); }));
        s.lock.unlock();
    });
    ASSERT_TRUE(qvtest::waitUntil([&] { return taken.load(); }));
    foundationState.singleThreaded = true;
    EXPECT_TRUE(tryLockSystem(&s));
    lockSystem(&s, true); // would wait for the holder
    unlockSystem(&s);
    EXPECT_EQ(s.lockWaiters.load(), 0);
    foundationState.singleThreaded = false;
    EXPECT_FALSE(tryLockSystem(&s));
    letGo = true;
    holder.join();
}

// ---------------------------------------------------------------- hand-over inside a long tick

TEST(SystemLockHandOver, HandsOverAfterTheBudgetOrAtOnceForAnUrgentWaiter)
{
    struct Case {
        int waiters, urgent;
        bool moreRemain;
        std::vector<int> handOvers; // 1-based object numbers after which the lock was handed over
    };
    const Case cases[] = {
        {0, 0, true, {}},
        {1, 0, true, {100, 200}},
        {1, 1, true, {1, 2, 3}}, // urgent: after every object while the urgent waiter is there
        {1, 1, false, {}},       // the last object: the tick ends and leaves the lock anyway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "waiters " << c.waiters << ", urgent " << c.urgent << ", more "
                                        << c.moreRemain);
        TestSystem s(1);
        s.lock.lock();
        s.lockWaiters = c.waiters;
        s.urgentWaiters = c.urgent;
        SystemLockHandOver handOver(s);
        std::vector<int> seen;
        const int objects = c.urgent ? 3 : 250;
        for (int i = 1; i <= objects; ++i)
            if (handOver.afterObject(c.moreRemain))
                seen.push_back(i);
        EXPECT_EQ(seen, c.handOvers);
        EXPECT_EQ(s.lock.depthOfCurrentThread(), 1);
        s.lock.unlock();
    }
}

TEST(SystemLockHandOver, AnUrgentWaiterGetsTheLockDuringALongTick)
{
    TestSystem s(1);
    s.lock.lock();
    std::atomic<bool> got{false};
    qvtest::TestThread waiter = threadWithData([&] {
        lockSystem(&s, true);
        got = true;
        unlockSystem(&s);
    });
    ASSERT_TRUE(qvtest::waitUntil([&] { return s.urgentWaiters.load() == 1; }));
    SystemLockHandOver handOver(s);
    for (int object = 0; object < 1000000 && !got.load(); ++object)
        handOver.afterObject(true);
    EXPECT_TRUE(got.load());
    s.lock.unlock();
    waiter.join();
}

}
