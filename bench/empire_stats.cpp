// The cost of changing an empire's statistics from many threads: every change holds the stats lock for reading
// and the stat's own lock, so threads that change one stat queue on that stat.
#include <benchmark/benchmark.h>

#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/thread_data.h"

namespace {

empire& benchEmpire()
{
    static empire* e = [] {
        createSpecialEmpires();
        return addEmpire(1);
    }();
    return *e;
}

// Every thread adds to the same stat: the figure per change, and the changes of all threads per second.
void BM_ModifyOneStat(benchmark::State& state)
{
    initThreadData();
    empire& e = benchEmpire();
    for (auto _ : state)
        e.modifyStat(L"Metals", statAdd, 1.0);
    state.SetItemsProcessed(state.iterations());
    freeThreadData();
}
BENCHMARK(BM_ModifyOneStat)->Threads(1)->Threads(8)->UseRealTime();

// Each thread its own stat: only the stats lock is shared, which shows what the stat's own lock costs above.
void BM_ModifyOwnStat(benchmark::State& state)
{
    initThreadData();
    empire& e = benchEmpire();
    const std::wstring name = L"Own " + std::to_wstring(state.thread_index());
    for (auto _ : state)
        e.modifyStat(name, statAdd, 1.0);
    state.SetItemsProcessed(state.iterations());
    freeThreadData();
}
BENCHMARK(BM_ModifyOwnStat)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
