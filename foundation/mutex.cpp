// The re-entrant mutex: owner and depth over a plain std::mutex.
#include "foundation/mutex.h"

#include <cassert>

bool Mutex::tryLock()
{
    const auto self = std::this_thread::get_id();
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return true;
    }
    if (!inner.try_lock())
        return false;
    owner.store(self, std::memory_order_relaxed);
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
    const auto self = std::this_thread::get_id();
    if (owner.load(std::memory_order_relaxed) == self) {
        ++depth;
        return;
    }
    inner.lock();
    owner.store(self, std::memory_order_relaxed);
    depth = 1;
}

void Mutex::unlock()
{
    assert(heldByCurrentThread() && depth > 0);
    if (--depth == 0) {
        owner.store(std::thread::id(), std::memory_order_relaxed);
        inner.unlock();
    }
}

int Mutex::releaseAll()
{
    if (!heldByCurrentThread())
        return 0;
    const int count = depth;
    depth = 0;
    owner.store(std::thread::id(), std::memory_order_relaxed);
    inner.unlock();
    return count;
}

void Mutex::relock(int count)
{
    for (int i = 0; i < count; ++i)
        lockBlocking();
}
