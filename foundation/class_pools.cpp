// The table of pooled classes and the class lock around each chain.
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
        new (&pools[i]) ClassPool(poolSpecs[i].blocks, poolSpecs[i].growth);
    return pools;
}

}

ClassPool& classPool(PoolKind kind)
{
    // Never destroyed: a static object released after the pools' own destruction would find freed memory.
    static ClassPool* const pools = makeClassPools();
    return pools[size_t(kind)];
}

void* ClassPool::allocate(std::size_t size, int blockSize)
{
    MutexLock hold(lock);
    if (!first)
        first = std::make_unique<BlockPool>(blockSize, blockCount, growth);
    assert(first->getBlockSize() == blockSize && "two classes share one pool kind");
    if (size != std::size_t(first->getBlockSize()))
        return ::operator new(size);
    return BlockPool::allocate(first->newestPool(), size);
}

void ClassPool::release(void* block)
{
    MutexLock hold(lock);
    if (first)
        BlockPool::free(block, first->newestPool());
    else
        ::operator delete(block);
}

int ClassPool::chainLength()
{
    MutexLock hold(lock);
    return first ? first->chainLength() : 0;
}
