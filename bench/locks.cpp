// The cost of the game's locks: the re-entrant Mutex against std::mutex, and the reader/writer lock's read path.
#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

#include "foundation/mutex.h"
#include "foundation/rwlock.h"
#include "foundation/thread_data.h"

namespace {

RWLock sharedRWLock;

// Both mutex kinds share lock()/unlock(), so one body measures each.
template <class Lock>
void BM_Uncontended(benchmark::State& state)
{
    Lock m;
    for (auto _ : state) {
        m.lock();
        benchmark::ClobberMemory();
        m.unlock();
    }
}
BENCHMARK_TEMPLATE(BM_Uncontended, Mutex);
BENCHMARK_TEMPLATE(BM_Uncontended, std::mutex);

void BM_MutexReentered(benchmark::State& state)
{
    Mutex m;
    m.lock();
    for (auto _ : state) {
        m.lock();
        benchmark::ClobberMemory();
        m.unlock();
    }
    m.unlock();
}
BENCHMARK(BM_MutexReentered);

// Every thread bumps one shared counter under the lock: the figure is per lock/unlock pair of one thread.
template <class Lock>
void BM_Contended(benchmark::State& state)
{
    static Lock shared;
    static long long counter = 0;
    for (auto _ : state) {
        shared.lock();
        ++counter;
        shared.unlock();
    }
}
BENCHMARK_TEMPLATE(BM_Contended, Mutex)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Contended, std::mutex)->Threads(4)->UseRealTime();

// The reader/writer lock keeps per-thread records in the thread's data, so each benchmark thread sets its own up.
void BM_RWLockRead(benchmark::State& state)
{
    initThreadData();
    RWLock lock;
    for (auto _ : state) {
        lock.lock(false);
        benchmark::ClobberMemory();
        lock.unlock(false);
    }
    freeThreadData();
}
BENCHMARK(BM_RWLockRead);

void BM_RWLockSharedRead(benchmark::State& state)
{
    initThreadData();
    for (auto _ : state) {
        sharedRWLock.lock(false);
        benchmark::ClobberMemory();
        sharedRWLock.unlock(false);
    }
    freeThreadData();
}
BENCHMARK(BM_RWLockSharedRead)->Threads(4)->UseRealTime();

}

int main(int argc, char** argv)
{
    // glibc takes a std::mutex without atomic instructions while the process has only one thread; the game never
    // runs that way, so one thread is started (and joined) first to compare like with like.
    std::thread([] {}).join();
    initThreadData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    freeThreadData();
    return 0;
}
