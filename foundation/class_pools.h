// Pooled allocation: one block pool chain per class with per-thread caches, the allocation contract, and the list
// of pooled classes the libraries register.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "foundation/block_pool.h"
#include "foundation/mutex.h"

// A class's chain and the lock that serialises it, with a small cache of blocks in every thread: most allocations
// and releases take a block from or give it to the calling thread's cache without any lock; the class lock is taken
// only to refill an empty cache or to return half of a full one, a batch of blocks at a time. A thread's cache goes
// back to the chain when the thread ends. The block size is the class's size, which this library cannot know: the
// first allocation (or the registration) fixes it (every call of one class passes the same size) and makes the
// first pool.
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
    // Makes the first pool now, at start-up, rather than on the first allocation in the middle of a tick.
    void prepare(int blockSize);

    // The chain's length so far (0 before the first allocation).
    int chainLength();

    // How many blocks a thread keeps at most (enough for a thread that makes and frees a thousand objects at a
    // time to stay within its cache), and how many a refill brings.
    static constexpr unsigned cacheCapacity = 1024;
    static constexpr unsigned refillCount = 256;
    // Classes that get a cache in every thread; a class beyond them takes its class lock on every call.
    static constexpr unsigned cachedClasses = 32;

    // Made on the thread's first use of the class.
    struct Cache {
        std::unique_ptr<void*[]> blocks;
        unsigned count = 0;
        ClassPool* pool = nullptr; // whose blocks these are, for the thread's exit
    };
    // Under the class lock: fills an empty cache / returns the cache's blocks above `keep`.
    void refill(Cache& cache, int blockSize);
    void drain(Cache& cache, unsigned keep);

private:
    void ensureChain(int blockSize);
    Cache* cacheOfThread();

    Mutex lock;
    const unsigned short blockCount;
    const bool growth;
    const unsigned slot; // the class's place in each thread's caches
    std::atomic<int> size{0}; // the block size, once the first allocation has fixed it
    std::unique_ptr<BlockPool> first;
};

// One pooled class, defined beside the class by the library that owns it (this library names none of them):
//     inline PooledClass gotoOrderPool{"goto_order", 12500, true};
//     class goto_order : public Order, public PoolAllocated<goto_order, gotoOrderPool> { ... };
// and listed by that library's registration (`registerPooledClass<goto_order>("orders")`). Constant-initialised,
// so a class may allocate during any static initialisation; its ClassPool is made on first use and lives until the
// process ends, so objects released during exit still find it.
class PooledClass {
public:
    // The file is the caller's (the start-up check reads which library defines each pool); the builtin, because
    // std::source_location is not there in every compiler the project builds with.
    constexpr PooledClass(const char* className, unsigned short blocks, bool grows,
                          const char* definingFile = __builtin_FILE())
        : name(className), blockCount(blocks), growth(grows), definedIn(definingFile)
    {
    }
    PooledClass(const PooledClass&) = delete;
    PooledClass& operator=(const PooledClass&) = delete;

    // Any thread; the first call makes the pool.
    ClassPool& pool()
    {
        ClassPool* made = madePool.load(std::memory_order_acquire);
        return made ? *made : makePool();
    }

    const char* const name;              // the class's name, for the start-up check and messages
    const unsigned short blockCount;     // blocks per pool
    const bool growth;                   // an exhausted chain gets a new pool (else the general heap serves)
    const char* const definedIn;         // the source file that defines this entry

private:
    ClassPool& makePool();
    std::atomic<ClassPool*> madePool{nullptr};
};

// The allocation contract as a base: `class goto_order : public Order, public PoolAllocated<goto_order,
// gotoOrderPool>`. A derived class of another size inherits these and goes to the general heap.
template <class T, PooledClass& Entry>
class PoolAllocated {
public:
    static void* operator new(std::size_t size)
    {
        static_assert(alignof(T) <= poolBlockAlignment, "pool blocks start on a cache line, no further");
        return Entry.pool().allocate(size, int(sizeof(T)));
    }
    // Sized: a larger derived class that inherits this comes back with its own size and goes to the heap.
    static void operator delete(void* block, std::size_t size) { Entry.pool().release(block, size); }

    static PooledClass& pooledClass() { return Entry; }
};

// A pooled class as its library registered it.
struct RegisteredPool {
    PooledClass* entry;
    const char* library; // the folder whose registration listed it
};

// Main thread, at start-up (in the library's registration): lists the class and makes its first pool. Listing a
// class twice keeps the first.
void registerPooledClass(PooledClass& entry, const char* library, int blockSize);
template <class T>
void registerPooledClass(const char* library)
{
    registerPooledClass(T::pooledClass(), library, int(sizeof(T)));
}
// Every class the registrations listed, in their order. Read after start-up.
const std::vector<RegisteredPool>& registeredPooledClasses();
