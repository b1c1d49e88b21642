// How the foundation's locks wait: a short spin on the word, then a sleep in the kernel (futex), timed per thread.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

namespace lockwait {

// Tries of the spin before a waiter sleeps: a few microseconds, enough for a lock held over a few instructions,
// far less than a system tick, which is what most waits are for.
constexpr int spinTries = 100;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Adds to the calling thread's nanoseconds in lock waits (lockWaitNanoseconds() in lock_waits.h reads them).
void addWaited(std::uint64_t nanoseconds);

// Adds the time from its making to its end to the calling thread's waits. Made only on a slow path, so a lock
// taken at once reads no clock.
class WaitClock {
public:
    WaitClock() : start(std::chrono::steady_clock::now()) {}
    ~WaitClock()
    {
        addWaited(std::uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()));
    }
    WaitClock(const WaitClock&) = delete;
    WaitClock& operator=(const WaitClock&) = delete;

private:
    std::chrono::steady_clock::time_point start;
};

// Waits until `word` reads 0: spins first, then sleeps on the word, counted in `sleepers` meanwhile. Whoever makes
// the word 0 must then read `sleepers` and, when it is not 0, notify_all on the word. Both sides sequentially
// consistent: either the waker sees the sleeper, or the sleeper sees the 0 before it sleeps.
template <class T>
void waitForZero(std::atomic<T>& word, std::atomic<int>& sleepers)
{
    for (int i = 0; i < spinTries; ++i) {
        if (word.load(std::memory_order_acquire) == 0)
            return;
        cpuRelax();
    }
    WaitClock clock;
    sleepers.fetch_add(1);
    for (T seen; (seen = word.load()) != 0;)
        word.wait(seen);
    sleepers.fetch_sub(1, std::memory_order_relaxed);
}

// The waker's half of waitForZero, after its sequentially consistent write of the word.
template <class T>
void wakeZeroWaiters(std::atomic<T>& word, const std::atomic<int>& sleepers)
{
    if (sleepers.load() != 0)
        word.notify_all();
}

}
