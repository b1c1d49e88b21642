// The pooled classes of the game: one block pool chain per class with per-thread caches, and the allocation contract.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

#include "foundation/block_pool.h"
#include "foundation/mutex.h"

// The classes that route their allocation through a pool of their own.
enum class PoolKind {
    timed_effect,
    EffGfxInstant,
    EffGfxAOE,
    EffGfxBullet,
    EffGfxBeam,
    MobileMover,
    OrbitMover,
    OrbitOtherMover,
    solarSystem,
    objHabitation,
    objHulled,
    solarSystemCompanion, // the small record made with each solarSystem
    goto_order,
    transfer_order,
    attack_order,
    use_tool_order,
    UnitAI,
    count
};

// A class's chain and the lock that serialises it, with a small cache of blocks in every thread: most allocations
// and releases take a block from or give it to the calling thread's cache without any lock; the class lock is taken
// only to refill an empty cache or to return half of a full one, a batch of blocks at a time. A thread's cache goes
// back to the chain when the thread ends. The block size is the class's size, which this library cannot know: the
// first allocation fixes it (every call of one class passes the same size) and makes the first pool.
class ClassPool {
public:
    ClassPool(unsigned short blocks, bool grows, unsigned cacheSlot)
        : blockCount(blocks), growth(grows), slot(cacheSlot)
    {
    }

    // A block of the class size (`blockSize`) from the thread's cache, or `size` bytes of the general heap for a
    // larger derived class.
    void* allocate(std::size_t size, int blockSize);
    // `size` is the size the block was allocated with: blocks of the class size go to the thread's cache, others
    // back to the general heap.
    void release(void* block, std::size_t size);

    // The chain's length so far (0 before the first allocation).
    int chainLength();
    // Returns the calling thread's cached blocks of this class to the chain.
    void flushThreadCache();

    // How many blocks a thread keeps at most (enough for a thread that makes and frees a thousand objects at a
    // time to stay within its cache), and how many a refill brings.
    static constexpr unsigned cacheCapacity = 1024;
    static constexpr unsigned refillCount = 256;

    // Made on the thread's first use of the class.
    struct Cache {
        std::unique_ptr<void*[]> blocks;
        unsigned count = 0;
    };
    // Under the class lock: fills an empty cache / returns the cache's blocks above `keep`.
    void refill(Cache& cache, int blockSize);
    void drain(Cache& cache, unsigned keep);

private:
    void ensureChain(int blockSize);

    Mutex lock;
    const unsigned short blockCount;
    const bool growth;
    const unsigned slot; // the class's place in each thread's caches
    std::atomic<int> size{0}; // the block size, once the first allocation has fixed it
    std::unique_ptr<BlockPool> first;
};

// The class's pool; lives until the process ends, so objects released during exit still find it.
ClassPool& classPool(PoolKind kind);

// The allocation contract as a base: `class goto_order : public Order, public PoolAllocated<goto_order,
// PoolKind::goto_order>`. A derived class of another size inherits these and goes to the general heap.
template <class T, PoolKind Kind>
class PoolAllocated {
public:
    static void* operator new(std::size_t size)
    {
        static_assert(alignof(T) <= poolBlockAlignment, "pool blocks start on a cache line, no further");
        return classPool(Kind).allocate(size, int(sizeof(T)));
    }
    // Sized: a larger derived class that inherits this comes back with its own size and goes to the heap.
    static void operator delete(void* block, std::size_t size) { classPool(Kind).release(block, size); }
};
