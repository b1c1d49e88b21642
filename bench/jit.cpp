// The compiler of generated code against the interpreter on the integer loop of bench/script.cpp (`sumMillion`):
// the same function, once on engines that interpret (built without JIT instructions, as the script test builds
// them) and once on engines that run it under the compiler, as every game session does. Prints one line per case
// first, from the best of several runs in thread CPU time (a loaded machine disturbs it less than wall time):
//   int loop: interpreter <ms> ms, jit <ms> ms, <ratio>x
//   float loop: interpreter <ms> ms, jit <ms> ms, <ratio>x
// then runs the same cases as Google Benchmark cases (BM_IntLoop/0 interpreted, /1 under the compiler, and
// BM_FloatLoop likewise).
// Release, GCC 12, at load 61 (a full test run beside it): interpreter 6.42 ms, jit 1.21 ms, 5.3x in thread CPU
// time; in instructions (callgrind, below) 116.0 million against 23.0 million a run, 5.0x.
// The float loop (`floatMillion`, float and double rows), Release, GCC 12, at load 9: interpreter 13.9 ms, jit
// 7.2 ms, 2.0x in thread CPU time (a chain of dependent float operations through variables in memory, which both
// wait on); in instructions 216.0 million against 57.0 million a run, 3.8x. With its float rows left to the
// interpreter (each one an exit and a re-entry), the jit took 20.2 ms and 304.2 million.
// A second case, script calls (`callHundredThousand`), calls a native marked direct and a script function each turn:
//   script calls: interpreter <ms> ms, jit <ms> ms, <ratio>x   (BM_ScriptCalls/0 and /1 likewise)
// At load 52: interpreter 10.2 ms, jit 2.3 ms, 4.5x in thread CPU time (10.0 ms, 1.0x, while every native call left
// to the interpreter); in instructions 118.2 million against 34.4 million a run (112.0 million before), 3.4x.
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/thread_data.h"
#include "jit/jit_library.h"
#include "script/registration.h"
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
double floatMillion() {
    double sum = 0;
    float x = 0.5f;
    for (int i = 0; i < 1000000; i++) {
        x = x * 1.0001f + 0.25f;
        if (x > 100) x -= 99.5f;
        sum += double(x) / 3.0;
    }
    return sum;
}
)";

// Script calls: each turn calls a native that generated code calls itself and a script function, which it leaves to
// the interpreter (and takes over again after the call).
const char* const callScript = R"(
int64 stepScript(int64 sum, int i) { return sum + (i & 7); }
int64 callHundredThousand() {
    int64 sum = 0;
    for (int i = 0; i < 100000; i++) {
        sum = stepNative(sum, i);
        sum = stepScript(sum, i);
    }
    return sum;
}
)";

asINT64 stepNative(asINT64 sum, int i) { return sum ^ i; }

// Both engines as a session makes them, with or without the compiler, and one context on `decl` of `script`.
class LoopEngines {
public:
    explicit LoopEngines(bool withJit, const char* script = loopScript, const char* decl = "int64 sumMillion()")
    {
        setUpScriptEngines(withJit);
        initThreadData();
        registerScriptFunctions(scriptState.serverEngine,
                                {{"int64 stepNative(int64, int)", asFUNCTION(stepNative), true}});
        asIScriptModule* module = scriptState.serverEngine->GetModule("bench", asGM_ALWAYS_CREATE);
        module->AddScriptSection("bench", script, std::strlen(script));
        if (module->Build() < 0)
            std::fprintf(stderr, "bench script failed to build\n");
        function = module->GetFunctionByDecl(decl);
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

constexpr int runsPerCase = 7;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The best of several runs: the least disturbed one.
double bestOfRuns(LoopEngines& engines)
{
    double best = 1e30;
    for (int i = 0; i < runsPerCase; ++i) {
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(engines.run());
        best = std::min(best, threadCpuMs() - start);
    }
    return best;
}

// One function per case, so that an instruction count tells them apart (their inclusive cost over `runsPerCase`
// runs, engines made outside them):
//   valgrind --tool=callgrind build-release/bench/bench_jit --benchmark_filter=none
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep timeI
[[gnu::noipa]] double timeInterpreter(LoopEngines& engines) { return bestOfRuns(engines); }
[[gnu::noipa]] double timeJit(LoopEngines& engines) { return bestOfRuns(engines); }
[[gnu::noipa]] double timeFloatInterpreter(LoopEngines& engines) { return bestOfRuns(engines); }
[[gnu::noipa]] double timeFloatJit(LoopEngines& engines) { return bestOfRuns(engines); }
[[gnu::noipa]] double timeCallsInterpreter(LoopEngines& engines) { return bestOfRuns(engines); }
[[gnu::noipa]] double timeCallsJit(LoopEngines& engines) { return bestOfRuns(engines); }

void BM_IntLoop(benchmark::State& state)
{
    LoopEngines engines(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(engines.run());
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_IntLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// float and double arithmetic, a float comparison and a conversion a turn (`floatMillion`).
void BM_FloatLoop(benchmark::State& state)
{
    LoopEngines engines(state.range(0) != 0, loopScript, "double floatMillion()");
    for (auto _ : state)
        benchmark::DoNotOptimize(engines.run());
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FloatLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void printFloatLoop()
{
    double interpreted = 0, compiled = 0;
    {
        LoopEngines engines(false, loopScript, "double floatMillion()");
        interpreted = timeFloatInterpreter(engines);
    }
    {
        LoopEngines engines(true, loopScript, "double floatMillion()");
        compiled = timeFloatJit(engines);
    }
    std::printf("float loop: interpreter %.2f ms, jit %.2f ms, %.1fx\n", interpreted, compiled,
                interpreted / compiled);
}

void BM_ScriptCalls(benchmark::State& state)
{
    LoopEngines engines(state.range(0) != 0, callScript, "int64 callHundredThousand()");
    for (auto _ : state)
        benchmark::DoNotOptimize(engines.run());
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScriptCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    registerJitLibrary();
    double interpreted = 0, compiled = 0;
    {
        LoopEngines engines(false);
        interpreted = timeInterpreter(engines);
    }
    {
        LoopEngines engines(true);
        compiled = timeJit(engines);
    }
    std::printf("int loop: interpreter %.2f ms, jit %.2f ms, %.1fx\n", interpreted, compiled, interpreted / compiled);
    {
        LoopEngines engines(false, callScript, "int64 callHundredThousand()");
        interpreted = timeCallsInterpreter(engines);
    }
    {
        LoopEngines engines(true, callScript, "int64 callHundredThousand()");
        compiled = timeCallsJit(engines);
    }
    std::printf("script calls: interpreter %.2f ms, jit %.2f ms, %.1fx\n", interpreted, compiled,
                interpreted / compiled);
    printFloatLoop();
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
