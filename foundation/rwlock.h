// The re-entrant reader/writer lock with writer preference and read-to-write conversion.
#pragma once
#include <atomic>

struct ThreadLockRecord;

// Four counters, all zero when free. A thread's holds are counted in its own ThreadLockRecord (in its ThreadData),
// so only a thread between initThreadData and freeThreadData may use it, and it must give every hold back on the
// thread that took it. A waiter spins briefly, then sleeps until what it waits for is free: hold it briefly.
class RWLock {
public:
    RWLock() = default;
    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    // Takes a read (false) or write (true) hold for the calling thread; re-entrant in both modes, and a read
    // inside the thread's own hold never waits. Asking for write while holding reads converts them: the reads are
    // given up while the thread waits, so data read before may have changed when the write is granted.
    // False only when the thread already holds maxThreadLockRecords other locks: logged, nothing taken.
    bool lock(bool write);
    // Gives back one hold of that mode; a read release while the thread holds no read gives back a write hold.
    // Releasing a lock the thread does not hold is logged and does nothing.
    void unlock(bool write);

    // The spin word that guards the lock's decisions.
    void acquireSpin();
    void releaseSpin() { spin.store(0, std::memory_order_release); }

    // Snapshots of the counters (for diagnostics; they change under your feet).
    int readerCount() const { return readers.load(); }
    int writerCount() const { return writers.load(); } // write holds plus waiting write requests
    bool writerIsActive() const { return writerActive.load() != 0; }

private:
    bool tryTakeSpin();
    void lockWrite(ThreadLockRecord& record);
    void lockRead(ThreadLockRecord& record);
    void waitForReaders();
    void unlockWrite(ThreadLockRecord& record);

    std::atomic<int> spin{0};
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<int> writerActive{0};
};

// One thread's holds of one RWLock; private to that thread.
struct ThreadLockRecord {
    RWLock* lock;   // null when the record is free
    int writeDepth;
    int readDepth;
};

// How many different RWLocks one thread may hold at once.
constexpr int maxThreadLockRecords = 16;

// The calling thread's record for the lock, claiming a free one when the thread has none yet. Null (logged) when
// all maxThreadLockRecords records hold other locks.
ThreadLockRecord* getThreadLockRecord(RWLock* lock);

// Holds one RWLock for a scope. Empty when default-made, after release, or when the lock could not be taken.
class RWLockGuard {
public:
    RWLockGuard() = default;
    RWLockGuard(RWLock& held, bool write) { hold(held, write); }
    ~RWLockGuard() { release(); }
    RWLockGuard(const RWLockGuard&) = delete;
    RWLockGuard& operator=(const RWLockGuard&) = delete;

    // Gives back what the guard held, then takes the lock and keeps it; false when it could not be taken.
    bool hold(RWLock& lock, bool write);
    // Gives the hold back now and empties the guard.
    void release();
    bool holds() const { return lock != nullptr; }

private:
    RWLock* lock = nullptr;
    unsigned char mode = 0; // 0 read, 1 write
};
