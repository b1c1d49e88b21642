// The per-thread generators, the global seed, and the draws.
#include "foundation/random.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "foundation/thread_data.h"

namespace {
// Written by the session start and the best-system search, read by threads making their generator.
std::atomic<std::uint32_t> globalSeed{0};
}

void mtSeed(std::mt19937& generator, std::uint32_t seed) { generator.seed(seed); }

std::uint32_t mtNext(std::mt19937& generator) { return std::uint32_t(generator()); }

std::uint32_t mtRandomMax(std::mt19937& generator, std::uint32_t max)
{
    std::uint32_t mask = max;
    for (int shift = 1; shift < 32; shift <<= 1)
        mask |= mask >> shift; // smear the top bit down: the smallest 2^k - 1 covering max
    std::uint32_t y;
    do
        y = mtNext(generator) & mask;
    while (y > max);
    return y;
}

void setGlobalRandomSeed(std::uint32_t seed) { globalSeed.store(seed, std::memory_order_relaxed); }
std::uint32_t globalRandomSeed() { return globalSeed.load(std::memory_order_relaxed); }

std::mt19937& threadRandom()
{
    std::mt19937*& generator = threadData().random;
    if (!generator)
        generator = new std::mt19937(globalRandomSeed());
    return *generator;
}

void freeThreadRandom()
{
    std::mt19937*& generator = threadData().random;
    delete generator;
    generator = nullptr;
}

ThreadRandomSwap::ThreadRandomSwap(std::mt19937& generator) : saved(threadData().random)
{
    threadData().random = &generator;
}

ThreadRandomSwap::~ThreadRandomSwap() { threadData().random = saved; }

void registerThreadRandom()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        addThreadVarFuncs({[] { threadRandom(); }, freeThreadRandom}, threadVarFuncsCount());
    });
}

std::uint32_t mtNext() { return mtNext(threadRandom()); }
std::uint32_t mtRandomMax(std::uint32_t max) { return mtRandomMax(threadRandom(), max); }

int randomInt(int n) { return int(mtRandomMax(std::uint32_t(n))); }

int randomInt(int a, int b)
{
    const long long low = std::min(a, b);
    const auto span = std::uint32_t(std::llabs(static_cast<long long>(b) - a));
    return int(low + mtRandomMax(span)); // at most the larger bound: no overflow
}

float scaledDraw(float x, std::uint32_t draw)
{
    // The 56-bit product is exact in long double, so the float is rounded once: a double would round some
    // products onto a tie first and then to the wrong neighbour.
    return float(static_cast<long double>(x) * draw * 0x1p-32L);
}

float randomf(float x) { return scaledDraw(x, mtNext()); }

float randomf(float a, float b) { return a + randomf(b - a); }

int rand15() { return int(mtNext() >> 17); }
