// Formula evaluation and compilation speed: evaluation runs constantly on every thread, compilation once per
// formula at load. In instructions (valgrind --tool=callgrind, calculateFormula's inclusive count over its calls),
// Release, GCC 12: ten items 776, through namespaces 891 (791 and 906 while the error origin was set by calls).
#include <benchmark/benchmark.h>

#include "foundation/formula.h"
#include "foundation/named_values.h"

namespace {

// A subsystem's variables: a handful of names, the two the formula reads among them.
void fillVariables(NamedValues& values)
{
    const wchar_t* names[] = {L"Armor", L"Count", L"HP", L"Mass", L"Scale", L"Size", L"Speed", L"Tier"};
    float v = 1;
    for (const wchar_t* name : names)
        values.set(name, v++);
}

// Ten postfix items, two of them variable lookups: Size 2 * Scale 1.5 ^ + 0.5 * -3 +
void BM_EvaluateTenItems(benchmark::State& state)
{
    registerFormulaFunctions();
    NamedValues values;
    fillVariables(values);
    const Formula formula = makeFormula(L"(Size * 2 + Scale ^ 1.5) * 0.5 - 3");
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateFormula(&formula, values));
    state.counters["items"] = double(formula.items.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateTenItems);

// The same through a name space: one group lookup, one plain name searched across the children.
void BM_EvaluateThroughNameSpaces(benchmark::State& state)
{
    registerFormulaFunctions();
    NamedValues hull, techs;
    fillVariables(hull);
    techs.set(L"Armor", 2);
    NameSpaces spaces;
    spaces.setSpace(&hull, L"Hull");
    spaces.setSpace(&techs, L"Techs");
    const Formula formula = makeFormula(L"(Size * 2 + Techs.Armor ^ 1.5) * 0.5 - 3");
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateFormula(&formula, spaces));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateThroughNameSpaces);

void BM_Compile(benchmark::State& state)
{
    registerFormulaFunctions();
    for (auto _ : state) {
        Formula formula = makeFormula(L"max(Size * 2 + Techs.Armor.Level ^ 1.5, 1) * 0.5 - 3 / Scale");
        benchmark::DoNotOptimize(formula.items.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Compile);

}

BENCHMARK_MAIN();
