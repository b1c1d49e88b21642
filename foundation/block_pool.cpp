// The block pool chain: handing out, taking back, growing and shrinking.
#include "foundation/block_pool.h"

#include <cassert>
#include <cstdint>
#include <new>

void* allocateHeapBlock(std::size_t size) { return ::operator new(size, std::align_val_t(poolBlockAlignment)); }
void freeHeapBlock(void* block) { ::operator delete(block, std::align_val_t(poolBlockAlignment)); }

BlockPool::BlockPool(int size, unsigned short count, bool grows)
    : first(this), newest(this), blockCount(count), blockSize(size), growth(grows)
{
    assert(size > 0 && count > 0);
    makeStorage();
}

BlockPool::BlockPool(BlockPool* firstPool)
    : first(firstPool), newest(nullptr), blockCount(firstPool->blockCount), blockSize(firstPool->blockSize),
      growth(true)
{
    makeStorage();
}

BlockPool::~BlockPool()
{
    // Unwind the chain iteratively from its newest end, so a long chain cannot exhaust the stack.
    if (first == this)
        while (newest != this) {
            BlockPool* last = newest;
            newest = last->older;
            newest->newer.reset();
        }
}

void BlockPool::makeStorage()
{
    storage.reset(static_cast<std::byte*>(allocateHeapBlock(size_t(blockCount) * size_t(blockSize))));
    freeStack.reset(new void*[blockCount]);
    nextFresh = storage.get();
    end = nextFresh + size_t(blockCount) * size_t(blockSize);
}

int BlockPool::chainLength() const
{
    int n = 0;
    for (const BlockPool* p = first; p; p = p->newer.get())
        ++n;
    return n;
}

void* BlockPool::take()
{
    // A freed block goes out before any fresh one: it is still warm in the cache.
    if (freeCount > 0)
        return freeStack[--freeCount];
    if (nextFresh < end) {
        void* block = nextFresh;
        nextFresh += blockSize;
        return block;
    }
    return nullptr;
}

bool BlockPool::holds(const void* block) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return at >= reinterpret_cast<std::uintptr_t>(storage.get()) && at < reinterpret_cast<std::uintptr_t>(end);
}

BlockPool* BlockPool::grow()
{
    BlockPool* former = first->newest;
    former->newer.reset(new BlockPool(first));
    former->newer->older = former;
    first->newest = former->newer.get();
    return first->newest;
}

void* BlockPool::allocate(BlockPool* newestPool, std::size_t size)
{
    for (BlockPool* p = newestPool; p; p = p->older)
        if (void* block = p->take())
            return block;
    if (!newestPool->first->growth)
        return allocateHeapBlock(size);
    return newestPool->grow()->take();
}

void BlockPool::free(void* block, BlockPool* newestPool)
{
    if (!block)
        return;
    for (BlockPool* p = newestPool; p; p = p->older) {
        if (p->holds(block)) {
            p->giveBack(block);
            return;
        }
    }
    freeHeapBlock(block); // it came from the general heap when the chain was full or the size differed
}

void BlockPool::giveBack(void* block)
{
    assert(freeCount < blockCount && "a block was released twice");
    freeStack[freeCount++] = block;
    const bool allFree = size_t(freeCount) * size_t(blockSize) == size_t(nextFresh - storage.get());
    if (first != this && allFree)
        unlink(); // deletes this pool
}

void BlockPool::unlink()
{
    BlockPool* before = older;
    if (first->newest == this)
        first->newest = before;
    std::unique_ptr<BlockPool> self = std::move(before->newer);
    before->newer = std::move(newer);
    if (before->newer)
        before->newer->older = before;
    // `self` goes out of scope here and releases this pool's storage, free stack and the pool itself.
}
