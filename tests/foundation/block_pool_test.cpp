// Block pool chains: reuse, growth, shrinking, the heap fall-back, and the class allocation contract.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "foundation/block_pool.h"
#include "foundation/class_pools.h"
#include "tests/support/test_thread.h"

namespace {

constexpr int blockSize = 48;
constexpr unsigned short blocksPerPool = 4;

class BlockPoolTest : public ::testing::Test {
protected:
    void* take() { return BlockPool::allocate(pool.newestPool(), blockSize); }
    void give(void* block) { BlockPool::free(block, pool.newestPool()); }
    std::vector<void*> takeMany(int n)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < n; ++i)
            blocks.push_back(take());
        return blocks;
    }

    BlockPool pool{blockSize, blocksPerPool, true};
};

bool inRange(const void* block, const void* first, int blocks)
{
    const auto at = reinterpret_cast<std::uintptr_t>(block), start = reinterpret_cast<std::uintptr_t>(first);
    return at >= start && at < start + std::uintptr_t(blocks * blockSize);
}

}

TEST_F(BlockPoolTest, HandsOutDistinctAdjacentBlocksAndReusesAFreedOneFirst)
{
    auto blocks = takeMany(3);
    EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), blockSize);
    EXPECT_EQ(static_cast<char*>(blocks[2]) - static_cast<char*>(blocks[1]), blockSize);
    give(blocks[1]);
    EXPECT_EQ(take(), blocks[1]) << "a freed block goes out before the fresh fourth";
    EXPECT_EQ(static_cast<char*>(take()) - static_cast<char*>(blocks[2]), blockSize);
}

TEST_F(BlockPoolTest, AnExhaustedChainGrowsAndAnEmptiedLaterPoolIsReleased)
{
    auto blocks = takeMany(blocksPerPool + 1);
    EXPECT_EQ(pool.chainLength(), 2);
    EXPECT_FALSE(inRange(blocks.back(), blocks.front(), blocksPerPool));
    give(blocks.back());
    EXPECT_EQ(pool.chainLength(), 1) << "the second pool is empty again";
    EXPECT_EQ(pool.newestPool(), &pool);

    for (int i = 0; i < blocksPerPool; ++i)
        give(blocks[i]);
    EXPECT_EQ(pool.chainLength(), 1) << "the first pool is never released";
    const auto again = takeMany(blocksPerPool);
    for (void* b : again)
        EXPECT_TRUE(inRange(b, blocks.front(), blocksPerPool));
}

TEST_F(BlockPoolTest, AMiddlePoolIsUnlinkedAndTheChainStillServes)
{
    auto blocks = takeMany(3 * blocksPerPool);
    ASSERT_EQ(pool.chainLength(), 3);
    for (int i = blocksPerPool; i < 2 * blocksPerPool; ++i)
        give(blocks[i]);
    EXPECT_EQ(pool.chainLength(), 2);

    // The older pools' freed blocks are found when the newest is full.
    give(blocks[0]);
    EXPECT_EQ(take(), blocks[0]);
    give(blocks[2 * blocksPerPool]);
    EXPECT_EQ(take(), blocks[2 * blocksPerPool]);
    void* grown = take(); // both pools full again: a new pool
    EXPECT_EQ(pool.chainLength(), 3);
    give(grown);
    for (int i = 2 * blocksPerPool; i < 3 * blocksPerPool; ++i)
        give(blocks[i]);
    EXPECT_EQ(pool.chainLength(), 1);
}

TEST(BlockPool, WithoutGrowthTheOverflowComesFromAndReturnsToTheHeap)
{
    BlockPool pool(blockSize, blocksPerPool, false);
    std::vector<void*> blocks;
    for (int i = 0; i <= blocksPerPool; ++i)
        blocks.push_back(BlockPool::allocate(pool.newestPool(), blockSize));
    EXPECT_EQ(pool.chainLength(), 1);
    EXPECT_FALSE(inRange(blocks.back(), blocks.front(), blocksPerPool));
    BlockPool::free(blocks[0], pool.newestPool());
    BlockPool::free(blocks.back(), pool.newestPool()); // a heap block: must not go onto the free stack
    EXPECT_EQ(BlockPool::allocate(pool.newestPool(), blockSize), blocks[0]);
    for (int i = 0; i < blocksPerPool; ++i)
        BlockPool::free(blocks[i], pool.newestPool());
}

namespace {

// Pools of the stand-ins below, as a library defines them beside its classes.
constinit PooledClass thingPool{"PooledThing", 12500, true};
constinit PooledClass growingThingPool{"GrowingThing", 5000, true};
constinit PooledClass linedThingPool{"LinedThing", 12500, true};

// Stand-ins for two pooled game classes: a base and a larger derived class that inherits its allocator.
template <PooledClass& Entry>
struct PooledThing : PoolAllocated<PooledThing<Entry>, Entry> {
    virtual ~PooledThing() = default;
    std::uint64_t owner = 0;
    std::uint64_t stamp = 0;
};
struct BiggerThing : PooledThing<thingPool> {
    char extra[64] = {};
};

}

TEST(ClassPool, ALargerDerivedClassGoesToTheHeapAndComesBackSafely)
{
    using Thing = PooledThing<thingPool>;
    auto* base = new Thing;
    Thing* derived = new BiggerThing;
    auto* again = new Thing;
    EXPECT_EQ(reinterpret_cast<char*>(again) - reinterpret_cast<char*>(base), std::ptrdiff_t(sizeof(Thing)))
        << "the derived object did not take a pool block";
    delete derived;
    delete again;
    delete base;
}

namespace {

// A class that keeps fields together in one cache line, as the universe objects do.
struct alignas(poolBlockAlignment) LinedThing : PoolAllocated<LinedThing, linedThingPool> {
    virtual ~LinedThing() = default;
    std::uint64_t word = 0;
};
struct BiggerLinedThing : LinedThing {
    char extra[100] = {};
};

bool onALine(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % poolBlockAlignment == 0; }

}

// Every block starts on a cache line: from a first pool, a grown one, and the heap when a pool may not grow, and
// for a class aligned to a line also from the heap for its larger derived classes.
TEST(ClassPool, BlocksOfEverySourceStartOnACacheLine)
{
    for (const bool growth : {true, false}) {
        BlockPool chain(int(2 * poolBlockAlignment), 2, growth);
        std::vector<void*> blocks;
        for (int i = 0; i < 5; ++i) // past the first pool: a grown pool, or the heap
            blocks.push_back(BlockPool::allocate(chain.newestPool(), 2 * poolBlockAlignment));
        for (void* block : blocks) {
            EXPECT_TRUE(onALine(block)) << (growth ? "growing chain" : "chain that may not grow");
            BlockPool::free(block, chain.newestPool());
        }
    }
    std::vector<LinedThing*> things;
    for (int i = 0; i < 12; ++i)
        things.push_back(i % 3 == 2 ? new BiggerLinedThing : new LinedThing);
    for (LinedThing* thing : things) {
        EXPECT_TRUE(onALine(thing)) << (dynamic_cast<BiggerLinedThing*>(thing) ? "derived, from the heap" : "pooled");
        delete thing;
    }
}

// Several threads allocate and release through one class pool at once, holding more objects together than the
// first pool has blocks, so the chain grows and shrinks under contention. Each object is stamped by its owner; a
// block handed to two owners at a time shows up as a foreign stamp.
TEST(ClassPool, ConcurrentUseNeverHandsOneBlockToTwoOwners)
{
    using Thing = PooledThing<growingThingPool>; // 5000 blocks per pool
    constexpr int threads = 4, held = 1500, rounds = 20000;
    std::atomic<int> clashes{0};
    auto check = [&](Thing* t, std::uint64_t id) {
        if (t->owner != id || t->stamp != reinterpret_cast<std::uintptr_t>(t))
            ++clashes;
    };
    auto make = [](std::uint64_t id) {
        auto* t = new Thing;
        t->owner = id;
        t->stamp = reinterpret_cast<std::uintptr_t>(t);
        return t;
    };
    auto body = [&](std::uint64_t id) {
        std::mt19937 pick{unsigned(id)};
        std::vector<Thing*> mine;
        for (int i = 0; i < held; ++i)
            mine.push_back(make(id));
        for (int r = 0; r < rounds; ++r) {
            Thing*& slot = mine[pick() % held];
            check(slot, id);
            delete slot;
            slot = make(id);
        }
        for (Thing* t : mine) {
            check(t, id);
            delete t;
        }
    };
    std::vector<qvtest::TestThread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&body, t] { body(std::uint64_t(t + 1)); });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(growingThingPool.pool().chainLength(), 1) << "every grown pool was released";
}
