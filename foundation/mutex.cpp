// The re-entrant mutex: an owner word taken by compare-exchange, a depth, a short spin and a futex wait.
#include "foundation/mutex.h"

#include <cassert>

#include "foundation/internal/spin_then_sleep.h"
#include "foundation/lock_waits.h"

namespace {
std::atomic<std::uint32_t> nextToken{1};
thread_local std::uint32_t threadToken = 0;
thread_local std::uint64_t waitedNanoseconds = 0;
}

void lockwait::addWaited(std::uint64_t nanoseconds) { waitedNanoseconds += nanoseconds; }

std::uint64_t lockWaitNanoseconds() { return waitedNanoseconds; }

std::uint32_t Mutex::callerToken()
{
    if (threadToken == 0) {
        do
            threadToken = nextToken.fetch_add(1, std::memory_order_relaxed);
        while (threadToken == 0);
    }
    return threadToken;
}

namespace {

bool takeIfFree(std::atomic<std::uint32_t>& owner, std::uint32_t self)
{
    std::uint32_t current = 0;
    return owner.compare_exchange_strong(current, self, std::memory_order_acquire, std::memory_order_relaxed);
}

// Reads the word and tries the exchange only when it is free, so spinners do not pull the line from the holder.
bool spinToTake(std::atomic<std::uint32_t>& owner, std::uint32_t self)
{
    for (int i = 0; i < lockwait::spinTries; ++i) {
        lockwait::cpuRelax();
        if (owner.load(std::memory_order_relaxed) == 0 && takeIfFree(owner, self))
            return true;
    }
    return false;
}

void sleepToTake(std::atomic<std::uint32_t>& owner, std::atomic<int>& sleepers, std::uint32_t self)
{
    // Counted before the owner word is read again: a release that misses our count has already freed the word.
    sleepers.fetch_add(1);
    for (;;) {
        std::uint32_t current = owner.load();
        if (current == 0) {
            if (owner.compare_exchange_weak(current, self, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            continue;
        }
        owner.wait(current);
    }
    sleepers.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

bool Mutex::tryLock()
{
    const std::uint32_t self = callerToken();
    const std::uint32_t current = owner.load(std::memory_order_relaxed);
    if (current == self) {
        ++depth;
        return true;
    }
    if (current != 0 || !takeIfFree(owner, self))
        return false;
    depth = 1;
    return true;
}

void Mutex::lock()
{
    if (tryLock())
        return;
    const std::uint32_t self = callerToken();
    lockwait::WaitClock clock;
    if (!spinToTake(owner, self))
        sleepToTake(owner, sleepers, self);
    depth = 1;
}

void Mutex::lockBlocking()
{
    if (tryLock())
        return;
    lockwait::WaitClock clock;
    sleepToTake(owner, sleepers, callerToken());
    depth = 1;
}

void Mutex::release()
{
    // Sequentially consistent with the sleepers count above, so that either we see the sleeper or it sees 0. One
    // is woken: should a spinner take the lock first, the woken one sleeps again and that holder's release wakes
    // the next, so no sleeper is left behind while the word is free.
    owner.store(0);
    if (sleepers.load() != 0)
        owner.notify_one();
}

void Mutex::unlock()
{
    assert(heldByCurrentThread() && depth > 0);
    if (--depth == 0)
        release();
}

int Mutex::releaseAll()
{
    if (!heldByCurrentThread())
        return 0;
    const int count = depth;
    depth = 0;
    release();
    return count;
}

void Mutex::relock(int count)
{
    for (int i = 0; i < count; ++i)
        lockBlocking();
}
