// The research web: preparing the webs of 32 empires over a generated set of technologies, and one frame's update
// of 32 empires, each researching.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "foundation/formula.h"

namespace {

constexpr int technologyCount = 120;
constexpr int empireCount = 32;

// Technology i starts known when i < 6 and links to the next three; its cost grows with its own level.
std::string technologyText()
{
    std::string text;
    for (int i = 0; i < technologyCount; ++i) {
        text += "Technology: T" + std::to_string(i) + "\nCost: 50 * Techs.NextLevel + " + std::to_string(i) + "\n";
        if (i < 6)
            text += "StartLevel: 1\n";
        for (int j = 1; j <= 3; ++j)
            text += "Link: T" + std::to_string((i + j * 7) % technologyCount) + "[" + std::to_string(20 * j) + "]\n";
        text += "\n";
    }
    return text;
}

struct Game {
    Game()
    {
        registerFormulaFunctions();
        if (FILE* file = std::fopen("bench_techs.txt", "wb")) {
            std::fputs(technologyText().c_str(), file);
            std::fclose(file);
        }
        loadTechnologies("bench_techs.txt");
        createSpecialEmpires();
        // The special empire and 31 others fill the list.
        for (int i = 1; i < empireCount; ++i)
            addEmpire(i);
        for (int i = 0; i < empireCount; ++i)
            empires[i] = getEmpire(i);
    }
    ~Game()
    {
        clearEmpires();
        clearTechnologies();
        std::remove("bench_techs.txt");
    }
    empire* empires[empireCount] = {};
};

void BM_PrepareWebs(benchmark::State& state)
{
    Game game;
    for (auto _ : state)
        for (empire* e : game.empires) {
            research::CWeb web;
            web.prepare(*e, true);
            benchmark::DoNotOptimize(web.getVisibleCount());
        }
    state.counters["technologies"] = technologyCount;
}
BENCHMARK(BM_PrepareWebs)->Unit(benchmark::kMillisecond);

void BM_UpdateResearchingEmpires(benchmark::State& state)
{
    Game game;
    for (empire* e : game.empires) {
        e->researchWeb->setResearchRate(40);
        e->researchWeb->setActiveTech(findTechnology(L"T0"));
    }
    for (auto _ : state)
        for (empire* e : game.empires)
            e->update(0.1f);
}
BENCHMARK(BM_UpdateResearchingEmpires)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
