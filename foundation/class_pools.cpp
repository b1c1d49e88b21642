// The pooled classes' chains: the class lock around each, the threads' caches of blocks, and the list the
// libraries register.
#include "foundation/class_pools.h"

#include <cassert>

namespace {

// Set once the thread's caches are gone: objects that other thread-exit or process-exit clean-up releases
// afterwards go straight to their chains.
thread_local bool cachesGone = false;

// The calling thread's caches, one per cached class slot; emptied back into their chains when the thread ends.
struct ThreadCaches {
    ClassPool::Cache caches[ClassPool::cachedClasses];
    ~ThreadCaches()
    {
        cachesGone = true;
        for (ClassPool::Cache& cache : caches)
            if (cache.count > 0)
                cache.pool->drain(cache, 0);
    }
};

// Null after the thread's caches are gone, and for a slot beyond the cached classes.
ClassPool::Cache* threadCache(unsigned slot)
{
    if (cachesGone || slot >= ClassPool::cachedClasses)
        return nullptr;
    thread_local ThreadCaches caches;
    return &caches.caches[slot];
}

// Guards the making of pools (and so the slot count) and the registered list.
Mutex& poolsLock()
{
    static Mutex* const lock = new Mutex(); // never destroyed: pools are made and used until the process ends
    return *lock;
}

unsigned madePools = 0; // under poolsLock

std::vector<RegisteredPool>& registered()
{
    static std::vector<RegisteredPool>* const list = new std::vector<RegisteredPool>();
    return *list;
}

} // namespace

// Never destroyed: a static object released after the pools' own destruction would find freed memory.
ClassPool& PooledClass::makePool()
{
    MutexLock hold(poolsLock());
    ClassPool* made = madePool.load(std::memory_order_relaxed);
    if (!made) {
        made = new ClassPool(blockCount, growth, madePools++);
        madePool.store(made, std::memory_order_release);
    }
    return *made;
}

void registerPooledClass(PooledClass& entry, const char* library, int blockSize)
{
    entry.pool().prepare(blockSize);
    MutexLock hold(poolsLock());
    for (const RegisteredPool& known : registered())
        if (known.entry == &entry)
            return;
    registered().push_back({&entry, library});
}

const std::vector<RegisteredPool>& registeredPooledClasses() { return registered(); }

// Under the class lock.
void ClassPool::ensureChain(int blockSize)
{
    if (!first) {
        first = std::make_unique<BlockPool>(blockSize, blockCount, growth);
        size.store(blockSize, std::memory_order_release);
    }
    assert(first->getBlockSize() == blockSize && "two classes share one pool kind");
}

// Blocks go into the cache last first, so that the first one handed out is the first the chain gave: a run of
// allocations from a fresh pool still lies in address order.
void ClassPool::refill(Cache& cache, int blockSize)
{
    MutexLock hold(lock);
    ensureChain(blockSize);
    if (!cache.blocks)
        cache.blocks = std::make_unique<void*[]>(cacheCapacity);
    // Placed from the top of the refill down: the block the chain gave first is popped first.
    for (unsigned i = refillCount; i-- > 0;)
        cache.blocks[cache.count + i] = BlockPool::allocate(first->newestPool(), size_t(blockSize));
    cache.count += refillCount;
}

void ClassPool::drain(Cache& cache, unsigned keep)
{
    MutexLock hold(lock);
    while (cache.count > keep)
        BlockPool::free(cache.blocks[--cache.count], first->newestPool());
}

void* ClassPool::allocate(std::size_t bytes, int blockSize)
{
    if (bytes != std::size_t(blockSize))
        return allocateHeapBlock(bytes); // a larger derived class
    Cache* cache = cacheOfThread();
    if (!cache) {
        MutexLock hold(lock);
        ensureChain(blockSize);
        return BlockPool::allocate(first->newestPool(), bytes);
    }
    if (cache->count == 0)
        refill(*cache, blockSize);
    return cache->blocks[--cache->count];
}

void ClassPool::release(void* block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes != std::size_t(size.load(std::memory_order_acquire))) {
        freeHeapBlock(block);
        return;
    }
    Cache* cache = cacheOfThread();
    if (!cache) {
        MutexLock hold(lock);
        BlockPool::free(block, first->newestPool());
        return;
    }
    if (!cache->blocks)
        cache->blocks = std::make_unique<void*[]>(cacheCapacity);
    else if (cache->count == cacheCapacity)
        drain(*cache, cacheCapacity / 2);
    cache->blocks[cache->count++] = block;
}

ClassPool::Cache* ClassPool::cacheOfThread()
{
    Cache* cache = threadCache(slot);
    if (cache)
        cache->pool = this;
    return cache;
}

void ClassPool::prepare(int blockSize)
{
    MutexLock hold(lock);
    ensureChain(blockSize);
}

int ClassPool::chainLength()
{
    MutexLock hold(lock);
    return first ? first->chainLength() : 0;
}
