// Fixed-size block pools: chains of preallocated blocks for classes made and destroyed by the thousand.
#pragma once
#include <cstddef>
#include <memory>

// Every block starts on a cache line (for a class whose size is a multiple of it; any block at least at its class's
// alignment), and so does every block that a pool hands out from the general heap: a class may keep the fields that
// other threads or walks touch together in one line. Blocks from the heap go back with `freeHeapBlock`.
constexpr std::size_t poolBlockAlignment = 64;
void* allocateHeapBlock(std::size_t size);
void freeHeapBlock(void* block);

// One pool of a chain. The first pool of a chain belongs to its class's ClassPool; later pools are made when
// the chain is exhausted (growth set) and released as soon as every block they handed out is free again.
// A pool has no lock: the class that owns the chain serialises every call (see ClassPool).
class BlockPool {
public:
    // A chain's first pool with its storage and free stack allocated at once.
    BlockPool(int blockSize, unsigned short blockCount, bool growth);
    ~BlockPool(); // a first pool also releases the later pools of its chain
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block from the chain whose newest pool is given: a freed block first, else a fresh one, searching from
    // the newest pool to the oldest. An exhausted chain grows a pool, or takes `size` from the general heap
    // when it may not grow.
    static void* allocate(BlockPool* newest, std::size_t size);
    // Returns the block to the pool that holds it, or to the general heap when no pool of the chain does.
    static void free(void* block, BlockPool* newest);

    BlockPool* newestPool() const { return first->newest; }
    int getBlockSize() const { return blockSize; }
    // How many pools the chain has now (for tests and diagnostics).
    int chainLength() const;

private:
    explicit BlockPool(BlockPool* firstPool); // a later pool, shaped like the first
    void makeStorage();
    void* take();
    bool holds(const void* block) const;
    void giveBack(void* block);
    BlockPool* grow();
    void unlink();

    BlockPool* older = nullptr;
    std::unique_ptr<BlockPool> newer; // each pool owns the pool made after it
    BlockPool* first;
    BlockPool* newest; // meaningful in the first pool only
    unsigned short blockCount;
    int blockSize;
    std::byte* nextFresh = nullptr;
    std::byte* end = nullptr;
    unsigned short freeCount = 0;
    bool growth;
    struct FreeStorage {
        void operator()(std::byte* bytes) const { freeHeapBlock(bytes); }
    };
    std::unique_ptr<std::byte[], FreeStorage> storage;
    std::unique_ptr<void*[]> freeStack;
};
