// Object lookups by UID from several threads at once: 50,000 registered objects, each lookup adds a reference and
// the caller gives it back, as scripts and network handlers do.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

constexpr unsigned objectCount = 50000;

std::vector<generic_object*>& population()
{
    static std::vector<generic_object*> objects;
    return objects;
}

void fill(const benchmark::State& state)
{
    if (state.thread_index() != 0)
        return;
    initThreadData();
    for (unsigned i = 0; i < objectCount; ++i)
        population().push_back(new generic_object(nullptr, nullptr, nullptr, 0));
}

void empty(const benchmark::State& state)
{
    if (state.thread_index() != 0)
        return;
    for (generic_object* object : population())
        object->kill(true);
    population().clear();
    clearObjectRegistry();
}

void BM_LookupByUID(benchmark::State& state)
{
    initThreadData();
    const unsigned first = population().front()->getUID();
    unsigned at = unsigned(state.thread_index()) * 7919u;
    for (auto _ : state) {
        at = at * 1103515245u + 12345u;
        generic_object* object = getObjectByID(first + at % objectCount);
        benchmark::DoNotOptimize(object);
        if (object)
            releaseObject(object);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByUID)->Setup(fill)->Teardown(empty)->ThreadRange(1, 8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
