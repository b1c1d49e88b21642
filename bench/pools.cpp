// Pooled allocation against the general heap: one object made and released, a batch of a thousand, and both from
// several threads at once (each thread keeps its own cache of pool blocks).
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/block_pool.h"
#include "foundation/class_pools.h"
#include "foundation/mutex.h"

namespace {

// About the size of an order; the same layout with and without a pool.
struct Plain {
    virtual ~Plain() = default;
    char payload[88];
};
constinit PooledClass pooledPool{"Pooled", 12500, true};
struct Pooled : PoolAllocated<Pooled, pooledPool> {
    virtual ~Pooled() = default;
    char payload[88];
};

template <class T>
void BM_NewDelete(benchmark::State& state)
{
    for (auto _ : state) {
        T* object = new T;
        benchmark::DoNotOptimize(object);
        delete object;
    }
}
BENCHMARK(BM_NewDelete<Plain>)->Name("heap new/delete")->ThreadRange(1, 8);
BENCHMARK(BM_NewDelete<Pooled>)->Name("class pool new/delete")->ThreadRange(1, 8);

template <class T>
void BM_Batch(benchmark::State& state)
{
    std::vector<T*> objects(size_t(state.range(0)));
    for (auto _ : state) {
        for (auto& o : objects)
            o = new T;
        benchmark::DoNotOptimize(objects.data());
        for (auto* o : objects)
            delete o;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Batch<Plain>)->Name("heap batch")->Arg(1000)->ThreadRange(1, 8);
BENCHMARK(BM_Batch<Pooled>)->Name("class pool batch")->Arg(1000)->ThreadRange(1, 8);

// The bare chain, without the class lock.
void BM_BlockPool(benchmark::State& state)
{
    BlockPool pool(int(sizeof(Plain)), 12500, true);
    for (auto _ : state) {
        void* block = BlockPool::allocate(pool.newestPool(), sizeof(Plain));
        benchmark::DoNotOptimize(block);
        BlockPool::free(block, pool.newestPool());
    }
}
BENCHMARK(BM_BlockPool)->Name("block pool allocate/free (no lock)");

// What the class lock alone costs: taken and left once, as a refill or a drain does for a batch of blocks.
void BM_ClassLock(benchmark::State& state)
{
    Mutex lock;
    for (auto _ : state) {
        MutexLock hold(lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClassLock)->Name("class lock take/leave (Mutex)");

}

BENCHMARK_MAIN();
