// The re-entrant mutex: an owner word taken by compare-exchange, a depth, and a futex wait for blocking takers.
#include "foundation/mutex.h"

#include <cassert>
#include <thread>

namespace {
std::atomic<std::uint32_t> nextToken{1};
thread_local std::uint32_t threadToken = 0;
}

std::uint32_t Mutex::callerToken()
{
    if (threadToken == 0) {
        do
            threadToken = nextToken.fetch_add(1, std::memory_order_relaxed);
        while (threadToken == 0);
    }
    return threadToken;
}

bool Mutex::tryLock()
{
    const std::uint32_t self = callerToken();
    std::uint32_t current = owner.load(std::memory_order_relaxed);
    if (current == self) {
        ++depth;
        return true;
    }
    if (current != 0 || !owner.compare_exchange_strong(current, self, std::memory_order_acquire,
                                                       std::memory_order_relaxed))
        return false;
    depth = 1;
    return true;
}

void Mutex::lock()
{
    while (!tryLock())
        std::this_thread::yield();
}

void Mutex::lockBlocking()
{
    if (tryLock())
        return;
    const std::uint32_t self = callerToken();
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
    depth = 1;
}

void Mutex::release()
{
    // Sequentially consistent with the sleepers count above, so that either we see the sleeper or it sees 0.
    owner.store(0);
    if (sleepers.load() != 0)
        owner.notify_all();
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
