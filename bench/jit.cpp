// The compiler of generated code against the interpreter: each case's function once on engines that interpret
// (built without JIT instructions, as the script test builds them) and once on engines that run it under the
// compiler, as every game session does. Prints one line per case first, from the best of several runs in thread CPU
// time (a loaded machine disturbs it less than wall time):
//   <case>: interpreter <ms> ms, jit <ms> ms, <ratio>x
// then runs the same cases as Google Benchmark cases (BM_<Case>/0 interpreted, /1 under the compiler).
// Figures, Release, GCC 12 (instructions by callgrind, below):
// - int loop (`sumMillion`, the integer loop of bench/script.cpp), at load 61 (a full test run beside it):
//   interpreter 6.42 ms, jit 1.21 ms, 5.3x; in instructions 116.0 million against 23.0 million a run, 5.0x.
// - float loop (`floatMillion`), at load 9: interpreter 13.9 ms, jit 7.2 ms, 2.0x (a chain of dependent float
//   operations through variables in memory, which both wait on); in instructions 216.0 million against 57.0
//   million, 3.8x. With its float rows left to the interpreter (an exit and a re-entry each) the jit took 20.2 ms
//   and 304.2 million.
// - script calls (`callHundredThousand`: a native marked direct and a script function each turn), at load 52:
//   interpreter 10.2 ms, jit 2.3 ms, 4.5x (10.0 ms, 1.0x, while every native call was left to the interpreter); in
//   instructions 118.2 million against 34.4 million (112.0 million before), 3.4x.
// - string concatenation (`joinStrings`), at load 10.9: interpreter 10.30-11.92 ms, jit 10.37-12.08 ms, 1.0x; in
//   instructions 117.9 million against 121.9 million (124.0 million while handle rows were interpreted). The loop is
//   string natives and their allocations, which the interpreter calls; generated code runs the handle copies and
//   frees between them.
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

// String concatenation: literals, temporaries freed as they go, handle copies and the string natives.
const char* const stringScript = R"(
int64 joinStrings() {
    int64 total = 0;
    for (int i = 0; i < 20000; i++) {
        string s = "ab";
        string t = s + "cd" + s;
        t += s;
        total += t.length();
    }
    return total;
}
)";

// Both engines as a session makes them, with or without the compiler, and one context on the case's function.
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

struct BenchCase {
    const char* name;   // as printed
    const char* script;
    const char* decl;
    int64_t items;      // loop turns a run
};

const BenchCase benchCases[] = {
    {"int loop", loopScript, "int64 sumMillion()", 1000000},
    // float and double arithmetic, a float comparison and a conversion a turn
    {"float loop", loopScript, "double floatMillion()", 1000000},
    {"script calls", callScript, "int64 callHundredThousand()", 100000},
    {"string concatenation", stringScript, "int64 joinStrings()", 20000},
};

// One function per case and engine kind, so that an instruction count tells them apart (their inclusive cost over
// `runsPerCase` runs, engines made outside them):
//   valgrind --tool=callgrind build-release/bench/bench_jit --benchmark_filter=none
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep timeRuns
template <int Case, bool Jit>
[[gnu::noipa]] double timeRuns(LoopEngines& engines)
{
    return bestOfRuns(engines);
}

template <int Case>
void printCase()
{
    const BenchCase& c = benchCases[Case];
    double interpreted = 0, compiled = 0;
    {
        LoopEngines engines(false, c.script, c.decl);
        interpreted = timeRuns<Case, false>(engines);
    }
    {
        LoopEngines engines(true, c.script, c.decl);
        compiled = timeRuns<Case, true>(engines);
    }
    std::printf("%s: interpreter %.2f ms, jit %.2f ms, %.1fx\n", c.name, interpreted, compiled,
                interpreted / compiled);
}

template <int Case>
void benchmarkCase(benchmark::State& state)
{
    const BenchCase& c = benchCases[Case];
    LoopEngines engines(state.range(0) != 0, c.script, c.decl);
    for (auto _ : state)
        benchmark::DoNotOptimize(engines.run());
    state.SetItemsProcessed(state.iterations() * c.items);
}
BENCHMARK(benchmarkCase<0>)->Name("BM_IntLoop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(benchmarkCase<1>)->Name("BM_FloatLoop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(benchmarkCase<2>)->Name("BM_ScriptCalls")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(benchmarkCase<3>)->Name("BM_StringConcatenation")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    registerJitLibrary();
    printCase<0>();
    printCase<1>();
    printCase<2>();
    printCase<3>();
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
