// The reader/writer lock: interlocked counters, a spin word for its decisions, and per-thread hold records.
#include "foundation/rwlock.h"

#include <cassert>
#include <chrono>
#include <thread>

#include "foundation/internal/spin_then_sleep.h"
#include "foundation/log.h"
#include "foundation/thread_data.h"

namespace {
// Threads asleep on a counter of any reader/writer lock: whoever brings a counter to 0 wakes its sleepers only while
// this is not 0. One count for all the locks keeps the lock's layout; a needless wake costs one system call at most.
std::atomic<int> sleepers{0};

// Zero-filled for every thread; ThreadData points at it from the first lock use on, and it outlives re-inits.
thread_local ThreadLockRecord recordTable[maxThreadLockRecords];

ThreadLockRecord* recordsOf(ThreadData& d)
{
    if (!d.lockRecords)
        d.lockRecords = recordTable;
    return d.lockRecords;
}

ThreadLockRecord* findRecord(const RWLock* lock)
{
    ThreadData& d = threadData();
    ThreadLockRecord* table = recordsOf(d);
    for (int i = 0; i < d.lockRecordTop; ++i)
        if (table[i].lock == lock)
            return &table[i];
    return nullptr;
}

void freeRecord(ThreadLockRecord& record)
{
    record = {};
    ThreadData& d = threadData();
    while (d.lockRecordTop > 0 && !d.lockRecords[d.lockRecordTop - 1].lock)
        --d.lockRecordTop;
}
}

ThreadLockRecord* getThreadLockRecord(RWLock* lock)
{
    ThreadData& d = threadData();
    ThreadLockRecord* table = recordsOf(d);
    ThreadLockRecord* unused = nullptr;
    for (int i = 0; i < d.lockRecordTop; ++i) {
        if (table[i].lock == lock)
            return &table[i];
        if (!unused && !table[i].lock)
            unused = &table[i];
    }
    if (!unused) {
        if (d.lockRecordTop == maxThreadLockRecords) {
            logError("A thread may hold at most %d reader/writer locks at once; the lock was not taken\n",
                     maxThreadLockRecords);
            return nullptr;
        }
        unused = &table[d.lockRecordTop++];
    }
    *unused = {lock, 0, 0};
    return unused;
}

bool RWLock::tryTakeSpin()
{
    int expected = 0;
    return spin.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

// The spin word is held over a few counter checks, and by a writer while it waits for the writer before it. Its
// release is a bare store (inline, everywhere), so a waiter that has spun long enough looks again every 50
// microseconds asleep instead of waiting to be woken.
void RWLock::acquireSpin()
{
    for (int i = 0; i < lockwait::spinTries; ++i) {
        if (spin.load(std::memory_order_relaxed) == 0 && tryTakeSpin())
            return;
        lockwait::cpuRelax();
    }
    lockwait::WaitClock clock;
    while (!tryTakeSpin())
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

bool RWLock::lock(bool write)
{
    ThreadLockRecord* record = getThreadLockRecord(this);
    if (!record)
        return false;
    if (write)
        lockWrite(*record);
    else
        lockRead(*record);
    return true;
}

void RWLock::lockRead(ThreadLockRecord& record)
{
    // Re-entry, or a read inside the thread's own write: never waits, so a thread cannot deadlock on itself.
    if (record.readDepth != 0 || record.writeDepth != 0) {
        readers.fetch_add(1);
        ++record.readDepth;
        return;
    }
    // A writer that holds the lock or waits for it keeps new readers out.
    acquireSpin();
    while (writers.load() > 0) {
        releaseSpin();
        lockwait::waitForZero(writers, sleepers);
        acquireSpin();
    }
    readers.fetch_add(1);
    releaseSpin();
    ++record.readDepth;
}

// Called and left with the spin word held; gives it up while it waits.
void RWLock::waitForReaders()
{
    while (readers.load() > 0) {
        releaseSpin();
        lockwait::waitForZero(readers, sleepers);
        acquireSpin();
    }
}

void RWLock::lockWrite(ThreadLockRecord& record)
{
    writers.fetch_add(1);
    if (record.writeDepth != 0) {
        ++record.writeDepth;
        return;
    }
    acquireSpin();
    // Conversion: the thread's reads become writes before it waits, so two converting threads cannot block each
    // other on their own reads.
    if (record.readDepth != 0) {
        writers.fetch_add(record.readDepth);
        if (readers.fetch_sub(record.readDepth) == record.readDepth) // another converting writer may wait for 0
            lockwait::wakeZeroWaiters(readers, sleepers);
        record.writeDepth += record.readDepth;
        record.readDepth = 0;
    }
    for (;;) {
        waitForReaders();
        int expected = 0;
        while (!writerActive.compare_exchange_weak(expected, 1)) {
            expected = 0;
            lockwait::waitForZero(writerActive, sleepers);
        }
        // The writer before us may have taken a read inside its write and kept it when its write ended; that
        // read came after our reader check, so look again before writing.
        if (readers.load() == 0)
            break;
        writerActive.store(0);
        lockwait::wakeZeroWaiters(writerActive, sleepers);
    }
    releaseSpin();
    ++record.writeDepth;
}

void RWLock::unlock(bool write)
{
    ThreadLockRecord* record = findRecord(this);
    if (!record) {
        logError("A reader/writer lock was released by a thread that does not hold it\n");
        return;
    }
    if (!write && record->readDepth != 0) {
        if (--record->readDepth == 0 && record->writeDepth == 0)
            freeRecord(*record);
        if (readers.fetch_sub(1) == 1)
            lockwait::wakeZeroWaiters(readers, sleepers);
        return;
    }
    unlockWrite(*record);
}

void RWLock::unlockWrite(ThreadLockRecord& record)
{
    assert(record.writeDepth > 0);
    if (--record.writeDepth == 0) {
        if (record.readDepth == 0)
            freeRecord(record);
        writerActive.store(0);
        lockwait::wakeZeroWaiters(writerActive, sleepers);
    }
    if (writers.fetch_sub(1) == 1)
        lockwait::wakeZeroWaiters(writers, sleepers);
}

bool RWLockGuard::hold(RWLock& target, bool write)
{
    release();
    if (!target.lock(write))
        return false;
    lock = &target;
    mode = write ? 1 : 0;
    return true;
}

void RWLockGuard::release()
{
    if (!lock)
        return;
    lock->unlock(mode == 1);
    lock = nullptr;
}
