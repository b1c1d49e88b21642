// Draws from the calling thread's generator.
#include <benchmark/benchmark.h>

#include "foundation/random.h"

namespace {

// The generator is passed in here, so the gap between this time and that of BM_MtNextThread is
// what reaching the thread's own generator costs.
void BM_MtNextDirect(benchmark::State& state)
{
    // Seeded outside the timed loop, with the standard's default seed, so every run draws the same
    // sequence.
    std::mt19937 generator(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(mtNext(generator));
}
BENCHMARK(BM_MtNextDirect)->Name("mtNext(generator)");

void BM_MtNextThread(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(mtNext());
}
BENCHMARK(BM_MtNextThread)->Name("mtNext() thread generator");

void BM_RandomMax(benchmark::State& state)
{
    // Read once before the loop, so only the draw is timed.
    const auto max = std::uint32_t(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(mtRandomMax(max));
}
// 1000 needs a mask of 1023 (2.3% redraws); 512 a mask of 1023 with half the draws rejected: the worst case.
BENCHMARK(BM_RandomMax)->Name("mtRandomMax")->Arg(1000)->Arg(512);

void BM_RandomInt(benchmark::State& state)
{
    // Both bounds are literals: where the call is inlined, the compiler may fold the range
    // arithmetic, unlike the run-time max in BM_RandomMax.
    for (auto _ : state)
        benchmark::DoNotOptimize(randomInt(-50, 50));
}
BENCHMARK(BM_RandomInt)->Name("randomInt(a, b)");

void BM_Randomf(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(randomf(0.5f, 2.f));
}
BENCHMARK(BM_Randomf)->Name("randomf(a, b)");

void BM_Rand15(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rand15());
}
BENCHMARK(BM_Rand15)->Name("rand15()");

}

BENCHMARK_MAIN();
