// The table of pooled classes, the class lock around each chain and the threads' caches of blocks.
#include "foundation/class_pools.h"

#include <cassert>

namespace {

struct PoolSpec {
    unsigned short blocks;
    bool growth;
};

// In PoolKind order. The effect pools may not grow: a flood of effects beyond them goes to the general heap.
constexpr PoolSpec poolSpecs[] = {
    {1000, false},  {1000, false},  {1000, false},  {1000, false}, {1000, false}, {12500, true},
    {12500, true},  {12500, true},  {12500, true},  {12500, true}, {12500, true}, {500, true},
    {12500, true},  {5000, true},   {12500, true},  {12500, true}, {12500, true},
};
static_assert(std::size(poolSpecs) == size_t(PoolKind::count));

ClassPool* makeClassPools()
{
    // Raw storage and placement: a ClassPool holds a Mutex and cannot be copied into an array initialiser.
    auto* pools = static_cast<ClassPool*>(::operator new(sizeof(ClassPool) * size_t(PoolKind::count)));
    for (size_t i = 0; i < size_t(PoolKind::count); ++i)
        new (&pools[i]) ClassPool(poolSpecs[i].blocks, poolSpecs[i].growth, unsigned(i));
    return pools;
}

// Set once the thread's caches are gone: objects that other thread-exit or process-exit clean-up releases
// afterwards go straight to their chains.
thread_local bool cachesGone = false;

// The calling thread's caches, one per pooled class; emptied back into the chains when the thread ends.
struct ThreadCaches {
    ClassPool::Cache caches[size_t(PoolKind::count)];
    ~ThreadCaches()
    {
        cachesGone = true;
        for (size_t i = 0; i < size_t(PoolKind::count); ++i)
            if (caches[i].count > 0)
                classPool(PoolKind(i)).drain(caches[i], 0);
    }
};

// Null after the thread's caches are gone.
ClassPool::Cache* threadCache(unsigned slot)
{
    if (cachesGone)
        return nullptr;
    thread_local ThreadCaches caches;
    return &caches.caches[slot];
}

}

ClassPool& classPool(PoolKind kind)
{
    // Never destroyed: a static object released after the pools' own destruction would find freed memory.
    static ClassPool* const pools = makeClassPools();
    return pools[size_t(kind)];
}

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
    Cache* cache = threadCache(slot);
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
    Cache* cache = threadCache(slot);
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

void ClassPool::flushThreadCache()
{
    Cache* cache = threadCache(slot);
    if (cache && cache->count > 0)
        drain(*cache, 0);
}

int ClassPool::chainLength()
{
    MutexLock hold(lock);
    return first ? first->chainLength() : 0;
}
