// Loading data files of 1k, 10k and 100k entries: a technologies file and "PlanetTypes.xml". Loading must stay
// near linear in the entries (a file that a careless mod made huge must not hold the loader for minutes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "foundation/formula.h"
#include "universe/planet_types.h"

namespace {

void writeFile(const char* path, const std::string& text)
{
    if (std::FILE* file = std::fopen(path, "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// Each technology with a cost and a link to the next, as a generated mod would write them.
std::string technologiesText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Technology: T" + std::to_string(i) + "\nCost: 10 + Techs.Level\nLink: T" +
            std::to_string((i + 1) % count) + "[5]\n\n";
    return text;
}

// Types that carry only tags: no models or materials to look up.
std::string planetTypesText(int count)
{
    std::string text = "<types><physical>";
    for (int i = 0; i < count; ++i)
        text += "<tag name=\"P" + std::to_string(i) + "\"><condition_tags>rock</condition_tags></tag>";
    return text + "</physical></types>";
}

void BM_LoadTechnologies(benchmark::State& state)
{
    registerFormulaFunctions();
    writeFile("bench_many_techs.txt", technologiesText(int(state.range(0))));
    for (auto _ : state) {
        loadTechnologies("bench_many_techs.txt");
        benchmark::DoNotOptimize(getTechnologyCount());
        state.PauseTiming();
        clearTechnologies();
        state.ResumeTiming();
    }
    std::remove("bench_many_techs.txt");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadTechnologies)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadPlanetTypes(benchmark::State& state)
{
    writeFile("bench_many_types.xml", planetTypesText(int(state.range(0))));
    for (auto _ : state) {
        loadPlanetTypes("bench_many_types.xml");
        benchmark::DoNotOptimize(getPlanetTypeCount());
        state.PauseTiming();
        unloadPlanetTypes();
        state.ResumeTiming();
    }
    std::remove("bench_many_types.xml");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadPlanetTypes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
