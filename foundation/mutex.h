// The re-entrant mutex every subsystem locks with: a try-lock, a short spin, then a sleep in the kernel.
#pragma once
#include <atomic>
#include <cstdint>

// A recursive mutex with an owner and a depth. `lock` spins briefly on the owner word and then sleeps on it (a
// futex) until a release wakes it: a system lock is held for a whole tick of the system, and thirty-odd processing
// threads that yielded in a loop for it would eat the processors the holders need. `lockBlocking` and `relock`
// sleep at once (the log and the re-taking of a processing thread's home system lock). Not fair: a release wakes
// one sleeper, and a thread that arrives meanwhile may take the lock first; the woken one then sleeps again.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    bool tryLock();
    void lockBlocking();
    void unlock();

    // Gives back every hold of the calling thread and returns how many there were (0 when it held none).
    int releaseAll();
    // Takes the mutex `count` times, blocking.
    void relock(int count);

    // True when the calling thread holds it.
    bool heldByCurrentThread() const { return owner.load(std::memory_order_relaxed) == callerToken(); }
    // The calling thread's hold count (0 when another thread or nobody holds it).
    int depthOfCurrentThread() const { return heldByCurrentThread() ? depth : 0; }
    // Threads asleep in a wait for it now (a snapshot, for diagnostics and tests).
    int sleeperCount() const { return sleepers.load(std::memory_order_relaxed); }

private:
    // A number that names the calling thread among the living ones; never 0.
    static std::uint32_t callerToken();
    bool takeIfFree(std::uint32_t self);
    bool spinToTake(std::uint32_t self);
    void sleepToTake(std::uint32_t self);
    void release();

    std::atomic<std::uint32_t> owner{0}; // the holder's token, 0 when free
    std::atomic<int> sleepers{0};        // threads asleep on the owner word: only then does a release wake anyone
    int depth = 0;                       // written only by the owner
};

// The calling thread's time in lock waits since it started, in nanoseconds: every wait of a Mutex or RWLock that
// did not get the lock at once (its spin and its sleep). A lock taken at once adds nothing and reads no clock.
std::uint64_t lockWaitNanoseconds();

// Holds a Mutex for a scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& m) : mutex(m) { mutex.lock(); }
    ~MutexLock() { mutex.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex;
};
