// Masks and relations under concurrent changes, meeting jobs, and the member locks.
#include <atomic>
#include <thread>
#include <vector>

#include "empire/internal/empire_jobs.h"
#include "foundation/thread_data.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/test_thread.h"

namespace qvtest {
namespace {

// Runs `body(t)` on `count` threads, each with its per-thread data, and waits for them.
template <class Body>
void onThreads(int count, Body body)
{
    std::vector<qvtest::TestThread> threads;
    // `t` is captured by value because the loop goes on changing it, while `body` may be a
    // reference since the joins below finish before this function returns.
    for (int t = 0; t < count; ++t)
        threads.emplace_back([&body, t] {
            initThreadData();
            body(t);
            freeThreadData();
        });
    for (qvtest::TestThread& thread : threads)
        thread.join();
}

// Threads toggle bits of their own in the same masks many times; each ends with its bits set or cleared as it
// chose, whatever the others did meanwhile.
TEST(EmpireMasks, ConcurrentChangesKeepEveryOtherBit)
{
    GameEmpires game;
    std::vector<empire*> others;
    for (int i = 1; i <= 8; ++i)
        others.push_back(game.add(static_cast<unsigned char>(i), L"Other"));
    empire* watcher = game.add(20, L"Watcher");
    // The watcher may see something from the start, so its first visibility mask is kept and
    // expected back. The enemy mask is expected to begin empty.
    const uint32_t start = watcher->visibilityMask.load();
    onThreads(8, [&](int t) {
        // Every round ends with the thread's own bits cleared. If a change were a separate read
        // and write, a thread could put back an old mask and so lose or revive a bit of another
        // thread.
        for (int i = 0; i < 5000; ++i) {
            watcher->addVisibility(others[t]);
            watcher->addEnemy(others[t]);
            watcher->removeVisibility(others[t]);
            watcher->removeEnemy(others[t]);
        }
        // Threads 0, 2, 4 and 6 leave their bits set, which are those of the empires with IDs 1,
        // 3, 5 and 7. The odd threads leave theirs cleared, so both outcomes are checked.
        if (t % 2 == 0) {
            watcher->addVisibility(others[t]);
            watcher->addEnemy(others[t]);
        }
    });
    uint32_t even = 0;
    for (int t = 0; t < 8; t += 2)
        even |= others[t]->getMask();
    EXPECT_EQ(watcher->visibilityMask.load(), start | even);
    EXPECT_EQ(watcher->enemyMask.load(), even);
    EXPECT_TRUE(watcher->hasVisibility(others[0]));
    EXPECT_FALSE(watcher->hasVisibility(others[1]));
}

// Every thread gets the same record about each other empire, and writes under its owner's lock are never lost.
TEST(EmpireRelations, OneRecordPerEmpireAndNoLostWrites)
{
    GameEmpires game;
    empire* owner = game.add(1, L"Owner");
    std::vector<empire*> others;
    for (int i = 2; i <= 9; ++i)
        others.push_back(game.add(static_cast<unsigned char>(i), L"Other"));
    // The slots start as null, which the exchange below takes to mean that no thread has reported
    // a record yet.
    std::vector<std::atomic<EmpireRelation*>> seen(others.size());
    std::atomic<int> mismatches{0};
    std::atomic<int> flips{0};
    onThreads(8, [&](int t) {
        for (int i = 0; i < 2000; ++i) {
            // At the same step the threads begin at different empires, and each thread goes round
            // all eight. Thread 3 at step 6 takes index 9 % 8 = 1.
            const size_t which = size_t(i + t) % others.size();
            EmpireRelation* record = &owner->getRelation(others[which]);
            EmpireRelation* expected = nullptr;
            // The first thread to arrive stores its pointer. For later ones the exchange fails and
            // puts the stored pointer in `expected`, so a mismatch means that two records were
            // made for one empire.
            if (!seen[which].compare_exchange_strong(expected, record) && expected != record)
                ++mismatches;
            EmpireRelation& locked = empire::lockRelation(owner, others[0]);
            // The flip reads and then writes a plain flag, so it is done between lockRelation and
            // unlockRelations. All threads flip the record of others[0], whichever empire they
            // looked up above.
            locked.allied = !locked.allied;
            ++flips;
            empire::unlockRelations(owner);
            // The result is not needed: the call reads relations while other threads change them,
            // after this thread has given its lock back.
            owner->isAllied(others[which]);
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
    // 8 threads with 2000 flips each make 16000, so the flag must end as it began, false. One lost
    // flip would leave it true.
    EXPECT_EQ(flips.load() % 2, 0);
    EXPECT_FALSE(owner->isAllied(others[0])) << "an even number of flips, none lost";
    owner->getRelation(others[1]).allied = true;
    EXPECT_TRUE(owner->isAllied(others[1]));
    EXPECT_FALSE(others[1]->isAllied(owner)) << "each side keeps its own record";
}

// Red is asked for twice, once as an empire and once in a mask, before the jobs run, and still
// gets a single contact message.
TEST(EmpireMeetings, MeetingWaitsForTheJobAndTellsThePlayerOnce)
{
    GameEmpires game;
    empire* player = game.add(1, L"Player", true);
    empire* red = game.add(2, L"Red");
    empire* blue = game.add(3, L"Blue");
    player->addMet(red);
    player->addMet(red->getMask() | blue->getMask());
    EXPECT_FALSE(player->hasMet(red)) << "nothing changes before the update";
    player->runJobs();
    EXPECT_TRUE(player->hasMet(red));
    EXPECT_TRUE(player->hasMet(blue));
    // This is a copy of the list, so the check after the second update has to ask the player
    // again.
    const auto messages = player->getMessages();
    ASSERT_EQ(messages.size(), 2u) << "one contact message per empire, in list order";
    // rfind with position 0 tests the start of the text only: the message must begin with the link
    // to empire 2, which is Red.
    EXPECT_EQ(messages[0].text.rfind(L"#link:h:emp:2#", 0), 0u);
    EXPECT_NE(messages[0].text.find(L"Red#c##link#"), std::wstring::npos);
    EXPECT_EQ(messages[0].priority, 10);
    player->addMet(red);
    // The special empire brings no contact message either, so the count stays at 2.
    player->addMet(getEmpireByID(specialEmpireID));
    player->runJobs();
    EXPECT_EQ(player->getMessages().size(), 2u) << "met already: nothing queued, nothing posted";
}

// A job that queues another sees it run in the same call.
TEST(EmpireJobs, JobsQueuedByAJobRunInTheSameCall)
{
    GameEmpires game;
    empire* e = game.add(1, L"One");
    struct Chain : empJob {
        Chain(int left, int* count) : remaining(left), runs(count) {}
        void run(empire& target) override
        {
            // Started with 3, the jobs run with 3, 2, 1 and 0 remaining, and the last one queues
            // nothing: four runs. The counter belongs to the test and must outlive the chain.
            ++*runs;
            if (remaining > 0)
                target.addJob(new Chain(remaining - 1, runs));
        }
        int remaining;
        int* runs;
    };
    int runs = 0;
    e->addJob(new Chain(3, &runs));
    e->runJobs();
    EXPECT_EQ(runs, 4);
}

TEST(EmpireLocks, AGuardHoldsOneMemberLockAtATime)
{
    GameEmpires game;
    empire* e = game.add(1, L"One");
    // Declared after the empires, so it is destroyed before them and cannot give back a lock of an
    // empire that is gone.
    RWLockGuard guard;
    e->lockMember(guard, lockStats, true);
    EXPECT_TRUE(e->memberLock(lockStats).writerIsActive());
    // The same guard is passed again, so taking the settings lock for reading first ends its write
    // hold on the statistics. Code that needs both members at once cannot use one guard for them.
    e->lockMember(guard, lockSettings, false);
    EXPECT_FALSE(e->memberLock(lockStats).writerIsActive()) << "the earlier hold was given back";
    EXPECT_EQ(e->memberLock(lockSettings).readerCount(), 1);
    guard.release();
    EXPECT_EQ(e->memberLock(lockSettings).readerCount(), 0);
}

} // namespace
} // namespace qvtest
