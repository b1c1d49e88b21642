// Script execution: a native call into a script function through a hook, against the same call on one context the
// caller keeps (AngelScript's own Prepare/Execute, the least a call can cost), and three script workloads (an
// integer loop, sorting an array, concatenating strings). The baseline that the compiler of generated code must
// beat. The hook's cost over the kept context is the per-thread context lookup and the run bookkeeping; count it
// in instructions (valgrind --tool=callgrind), which a loaded machine does not disturb. Counters zeroed as each
// timed loop starts and dumped as it ends give one file per loop, whose total over its iterations (the calls of
// GetReturnDWord in it) is the cost of one call, loop included:
//   valgrind --tool=callgrind --zero-before='*StartKeepRunning*' --dump-before='*FinishKeepRunning*'
//     build-release/bench/bench_script --benchmark_filter='HookCall|KeptContext'
// Release, GCC 12: 861 instructions a hook call against 824 on the kept context (1.045x); 874 (1.06x) while the
// run bookkeeping was a call of its own, 931 (1.13x) while the lookup was out of line too. In wall time the two
// are within the noise of each other (medians of 59-63 ns each on a loaded machine).
#include <benchmark/benchmark.h>

#include <angelscript.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_engines.h"
#include "foundation/thread_data.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

const char* const benchScript = R"(
int add(int a, int b) { return a + b; }

int64 sumMillion() {
    int64 sum = 0;
    for (int i = 0; i < 1000000; i++)
        sum += i;
    return sum;
}

array<double>@ makeValues(uint count) {
    array<double> values(count);
    uint seed = 12345;
    for (uint i = 0; i < count; i++) {
        seed = seed * 1103515245 + 12345;
        values[i] = double(seed % 1000003);
    }
    return values;
}

void sortValues(array<double>@ values) { values.sort(true); }

uint countValues(array<double>@ values) { return values.length(); }

uint concatenate(int pieces) {
    string text;
    for (int i = 0; i < pieces; i++)
        text += "piece ";
    return text.length();
}
)";

// The engines with the module "bench" built from the text above.
struct Engines : BenchEngines {
    Engines() : BenchEngines(benchScript) {}
    asIScriptFunction* function(const char* decl) const
    {
        return getFunctionIdByDecl(scriptState.serverEngine, "bench", decl);
    }
};

void BM_HookCall(benchmark::State& state)
{
    Engines engines;
    FunctionHook hook;
    hook.parse("bench::add");
    asIScriptFunction* add = hook.getFunctionId("int", scriptState.serverEngine, "(int, int)");
    {
        HookCall first(add); // the thread's context for the function is made by its first call
    }
    int total = 0;
    for (auto _ : state) {
        HookCall call(add);
        call->SetArgDWord(0, 1);
        call->SetArgDWord(1, asDWORD(total & 0xFF));
        if (call.execute())
            total += int(call->GetReturnDWord());
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HookCall);

// The same call on a context made once and kept by the caller: no lookup, no state checks but AngelScript's own.
void BM_KeptContext(benchmark::State& state)
{
    Engines engines;
    asIScriptFunction* add = engines.function("int add(int, int)");
    asIScriptContext* context = scriptState.serverEngine->CreateContext();
    context->Prepare(add); // its first preparation sets up the context's stack: a kept context has done that
    int total = 0;
    for (auto _ : state) {
        context->Prepare(add);
        context->SetArgDWord(0, 1);
        context->SetArgDWord(1, asDWORD(total & 0xFF));
        if (context->Execute() == asEXECUTION_FINISHED)
            total += int(context->GetReturnDWord());
    }
    context->Release();
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeptContext);

// A hook that takes an object handle, as each ship's "tick" hook takes its ship: passBorrowedObject adds the callee's
// reference to a counted type, which it finds through the engine's type cache (no lock). Count it in instructions as
// above, filter 'ObjectHookCall'. Release, GCC 12: 1410 instructions a call; 1637 while each call asked the engine
// (GetTypeInfoById under the engine's read-write lock, which four processing threads then contended for). CPU time
// on a machine at load 24: 146 ns against 231 ns (BM_HookCall 103 against 106 ns).
void BM_ObjectHookCall(benchmark::State& state)
{
    Engines engines;
    asIScriptFunction* make = engines.function("array<double>@ makeValues(uint)");
    asIScriptFunction* count = engines.function("uint countValues(array<double>@)");
    asITypeInfo* arrayType = scriptState.serverEngine->GetTypeInfoById(make->GetReturnTypeId());
    void* values = nullptr;
    {
        HookCall call(make);
        call->SetArgDWord(0, 16);
        if (call.execute()) {
            values = call->GetReturnObject();
            scriptState.serverEngine->AddRefScriptObject(values, arrayType); // kept past the call
        }
    }
    unsigned total = 0;
    for (auto _ : state) {
        HookCall call(count);
        passBorrowedObject(call.get(), 0, values);
        if (call.execute())
            total += call->GetReturnDWord();
    }
    scriptState.serverEngine->ReleaseScriptObject(values, arrayType);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectHookCall);

void BM_SumMillionIntegers(benchmark::State& state)
{
    Engines engines;
    asIScriptFunction* sum = engines.function("int64 sumMillion()");
    for (auto _ : state) {
        HookCall call(sum);
        call.execute();
        benchmark::DoNotOptimize(call->GetReturnQWord());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SumMillionIntegers)->Unit(benchmark::kMillisecond);

void BM_SortHundredThousand(benchmark::State& state)
{
    Engines engines;
    asITypeInfo* arrayType = scriptState.serverEngine->GetTypeInfoByDecl("array<double>");
    asIScriptFunction* make = engines.function("array<double>@ makeValues(uint)");
    asIScriptFunction* sortValues = engines.function("void sortValues(array<double>@)");
    for (auto _ : state) {
        state.PauseTiming();
        void* values = nullptr;
        {
            HookCall call(make);
            call->SetArgDWord(0, 100000);
            call.execute();
            values = call->GetReturnObject();
            scriptState.serverEngine->AddRefScriptObject(values, arrayType);
        }
        state.ResumeTiming();
        {
            HookCall call(sortValues);
            passBorrowedObject(call.get(), 0, values);
            call.execute();
        }
        state.PauseTiming();
        scriptState.serverEngine->ReleaseScriptObject(values, arrayType);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SortHundredThousand)->Unit(benchmark::kMillisecond);

void BM_ConcatenateStrings(benchmark::State& state)
{
    Engines engines;
    asIScriptFunction* concatenate = engines.function("uint concatenate(int)");
    for (auto _ : state) {
        HookCall call(concatenate);
        call->SetArgDWord(0, 10000);
        call.execute();
        benchmark::DoNotOptimize(call->GetReturnDWord());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ConcatenateStrings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
