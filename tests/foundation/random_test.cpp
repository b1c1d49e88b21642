// The per-thread MT19937 generators, the global seed, and the bounded draws.
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"

TEST(Random, Seed5489FollowsThePublishedReferenceSequence)
{
    std::mt19937 generator;
    mtSeed(generator, 12345); // reseeding must start the sequence over
    mtSeed(generator, 5489);
    EXPECT_EQ(mtNext(generator), 3499211612u);
    EXPECT_EQ(mtNext(generator), 581869302u);
    EXPECT_EQ(mtNext(generator), 3890346734u);
    EXPECT_EQ(mtNext(generator), 3586334585u);
    for (int i = 5; i < 10000; ++i)
        mtNext(generator);
    EXPECT_EQ(mtNext(generator), 4123659995u);
}

TEST(Random, BoundedDrawsStayInRangeAndReachBothEnds)
{
    std::mt19937 generator(7);
    for (std::uint32_t max : {0u, 1u, 2u, 3u, 5u, 8u, 1000u}) {
        std::uint32_t low = UINT32_MAX, high = 0;
        for (int i = 0; i < 20000; ++i) {
            const std::uint32_t y = mtRandomMax(generator, max);
            low = std::min(low, y);
            high = std::max(high, y);
        }
        EXPECT_EQ(low, 0u) << max;
        EXPECT_EQ(high, max) << max;
    }
    EXPECT_LE(mtRandomMax(generator, UINT32_MAX), UINT32_MAX); // the full mask: no endless redraw
}

TEST(Random, IntegerAndFifteenBitDrawsCoverTheirRanges)
{
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(randomInt(0), 0);
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i) {
        const int v = randomInt(3, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    for (int i = 0; i < 100; ++i) {
        const int v = randomInt(INT_MIN, INT_MAX); // the span needs all 32 bits
        (void)v;
        EXPECT_EQ(randomInt(INT_MAX, INT_MAX), INT_MAX);
        EXPECT_EQ(randomInt(-5, -5), -5);
    }

    int low = 32767, high = 0;
    for (int i = 0; i < 200000; ++i) {
        const int v = rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 32767 - 16);
}

TEST(Random, FloatDrawsRoundOnceToTheNearestFloat)
{
    struct Case {
        float x;
        std::uint32_t draw;
        float expected;
    };
    const Case cases[] = {
        {1.f, 0u, 0.f},
        {1.f, 0x80000000u, 0.5f},
        {1.f, 0xFFFFFF7Fu, 1.f - 0x1p-24f}, // just below the tie: rounds down
        {1.f, 0xFFFFFF80u, 1.f},            // the tie goes to the even neighbour, 1
        {1.f, 0xFFFFFFFFu, 1.f},
        {-2.f, 0x40000000u, -0.5f},
        // The exact product lies just above a float tie, but rounds onto the tie in double: only a product
        // rounded once gives the upper neighbour (a double would give 0x1.f099acp-1).
        {0x1.00000ap+0f, 0xF84CCCCDu, 0x1.f099aep-1f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledDraw(c.x, c.draw), c.expected) << c.x << " " << c.draw;

    for (int i = 0; i < 1000; ++i) {
        const float f = randomf(2.f, 4.f);
        ASSERT_GE(f, 2.f);
        ASSERT_LE(f, 4.f);
    }
}

TEST(Random, EachThreadGetsItsOwnGeneratorFromTheGlobalSeed)
{
    registerThreadRandom();
    registerThreadRandom(); // a second registration must not add a second pair
    const int funcs = threadVarFuncsCount();
    registerThreadRandom();
    EXPECT_EQ(threadVarFuncsCount(), funcs);

    std::mt19937& mainGenerator = threadRandom();
    const std::mt19937 mainState = mainGenerator;
    setGlobalRandomSeed(4242);
    EXPECT_EQ(&threadRandom(), &mainGenerator) << "a thread keeps the generator it has";
    EXPECT_TRUE(mainGenerator == mainState);

    constexpr int threads = 3;
    std::vector<std::uint32_t> first(threads);
    std::vector<const void*> generators(threads);
    std::vector<char> freed(threads); // not vector<bool>: its packed bits would race between threads
    std::vector<qvtest::TestThread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            initThreadData(); // the registered callback makes the generator here
            generators[t] = threadData().random;
            first[t] = mtNext();
            freeThreadData();
            freed[t] = threadData().random == nullptr;
        });
    for (auto& w : workers)
        w.join();
    setGlobalRandomSeed(0);

    const std::uint32_t expected = std::mt19937(4242)();
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(testing::Message() << "thread " << t);
        EXPECT_EQ(first[t], expected);
        EXPECT_NE(generators[t], nullptr);
        EXPECT_NE(generators[t], static_cast<const void*>(&mainGenerator));
        EXPECT_TRUE(freed[t]);
    }
}
