// The pooled classes of the game: one block pool chain and one lock per class, and the allocation contract.
#pragma once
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

// A class's chain and the lock that serialises it. The block size is the class's size, which this library cannot
// know: the first allocation fixes it (every call of one class passes the same size) and makes the first pool.
class ClassPool {
public:
    ClassPool(unsigned short blocks, bool grows) : blockCount(blocks), growth(grows) {}

    // Under the class lock: a block of the chain when `size` equals `blockSize`, else (a larger derived class)
    // `size` bytes of the general heap.
    void* allocate(std::size_t size, int blockSize);
    // Under the class lock: back to the pool that holds the block, or to the general heap.
    void release(void* block);

    // The chain's length so far (0 before the first allocation).
    int chainLength();

private:
    Mutex lock;
    const unsigned short blockCount;
    const bool growth;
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
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "pool blocks have the heap's alignment");
        return classPool(Kind).allocate(size, int(sizeof(T)));
    }
    static void operator delete(void* block) { classPool(Kind).release(block); }
};
