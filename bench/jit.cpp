// The compiler of generated code against the interpreter on the integer loop of bench/script.cpp (`sumMillion`):
// the same function, once on engines that interpret (built without JIT instructions, as the script test builds
// them) and once on engines that run it under the compiler, as every game session does. Prints one line per case
// first, from the best of several runs in thread CPU time (a loaded machine disturbs it less than wall time):
//   int loop: interpreter <ms> ms, jit <ms> ms, <ratio>x
// then runs the same cases as Google Benchmark cases (BM_IntLoop/0 interpreted, /1 under the compiler).
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/thread_data.h"
#include "jit/jit_library.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

const char* const loopScript = R"(
int64 sumMillion() {
    int64 sum = 0;
    for (int i = 0; i < 1000000; i++)
        sum += i;
    return sum;
}
)";

// Both engines as a session makes them, with or without the compiler, and one context on `sumMillion`.
class LoopEngines {
public:
    explicit LoopEngines(bool withJit)
    {
        setUpScriptEngines(withJit);
        initThreadData();
        asIScriptModule* module = scriptState.serverEngine->GetModule("bench", asGM_ALWAYS_CREATE);
        module->AddScriptSection("bench", loopScript, std::strlen(loopScript));
        if (module->Build() < 0)
            std::fprintf(stderr, "bench script failed to build\n");
        function = module->GetFunctionByDecl("int64 sumMillion()");
        context = scriptState.serverEngine->CreateContext();
    }
    ~LoopEngines()
    {
        context->Release();
        releaseScriptEngines();
        initThreadData();
    }
    LoopEngines(const LoopEngines&) = delete;
    LoopEngines& operator=(const LoopEngines&) = delete;

    asQWORD run()
    {
        context->Prepare(function);
        context->Execute();
        return context->GetReturnQWord();
    }

private:
    asIScriptFunction* function = nullptr;
    asIScriptContext* context = nullptr;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The best of several runs: the least disturbed one.
double bestRunMs(bool withJit)
{
    LoopEngines engines(withJit);
    double best = 1e30;
    for (int i = 0; i < 7; ++i) {
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(engines.run());
        best = std::min(best, threadCpuMs() - start);
    }
    return best;
}

void BM_IntLoop(benchmark::State& state)
{
    LoopEngines engines(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(engines.run());
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_IntLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    registerJitLibrary();
    const double interpreted = bestRunMs(false);
    const double compiled = bestRunMs(true);
    std::printf("int loop: interpreter %.2f ms, jit %.2f ms, %.1fx\n", interpreted, compiled, interpreted / compiled);
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
