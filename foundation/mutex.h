// The re-entrant mutex every subsystem locks with: a try-lock, a short spin, then a sleep in the kernel (futex).
#pragma once
#include <atomic>
#include <cstdint>

// A recursive mutex with an owner and a depth. `lock` spins briefly, then sleeps on the owner word until a release
// wakes it (no yield loop: a system is held for its whole tick); `lockBlocking` and `relock` sleep at once (the log,
// the re-taking of a processing thread's home lock). Not fair: an arrival may beat the one a release woke.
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

private:
    // A number that names the calling thread among the living ones; never 0.
    static std::uint32_t callerToken();
    void release();

    std::atomic<std::uint32_t> owner{0}; // the holder's token, 0 when free
    std::atomic<int> sleepers{0};        // threads asleep on the owner word: only then does a release wake anyone
    int depth = 0;                       // written only by the owner
};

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
