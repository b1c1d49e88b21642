// Effects: timed-effect steps per second per core (one thread, and four threads each with their own objects, as the
// processing threads tick them), and one effect call through a native against one through a script function.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/bench_engines.h"
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effects_file.h"
#include "design/effects/timed_effect.h"
#include "entry/libraries.h"
#include "foundation/thread_data.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

const char* const benchScript = R"(
void grow(Event@ evt, float rate) { evt.custom += rate * evt.time; }
)";

const char* const benchEffects = "Name: NativeGrow\nValue: rate\nTick: GenerateNoCargo(\"Ore\", rate)\n"
                                 "Name: ScriptGrow\nValue: rate\nTick: bench::grow\n";

// Every library registered, both engines with the module "bench", and the two effects loaded from a file.
struct Setting {
    // The libraries register before the engines are made.
    Setting() : engines((registerLibraries(), benchScript))
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_bench_effects.txt";
        std::ofstream(file) << benchEffects;
        loadEffectsFile(file.string());
        std::filesystem::remove(file);
    }
    BenchEngines engines;
};

Setting& setting()
{
    static Setting s;
    return s;
}

// Objects with an Ore state that never fills, each carrying one timed effect that never runs out.
struct Carriers {
    explicit Carriers(const wchar_t* effectName, int count)
    {
        const effect_data data{findEffectByName(effectName), {1.f}};
        for (int i = 0; i < count; ++i) {
            auto* object = new generic_object(nullptr, nullptr, nullptr, 0);
            object->getOrCreateState(L"Ore").max = 1e30f;
            objects.push_back(object);
            effects.emplace_back(new timed_effect(data, object, object, 1e30f, 0, nullptr, nullptr, TEF_None));
        }
    }
    ~Carriers()
    {
        effects.clear();
        for (generic_object* object : objects) {
            object->kill(true);
        }
    }
    std::vector<generic_object*> objects;
    std::vector<std::unique_ptr<timed_effect>> effects;
};

// One call, one quarter-second step each.
void BM_TimedEffectSteps(benchmark::State& state)
{
    setting();
    initThreadData();
    Carriers carriers(L"NativeGrow", 1000);
    for (auto _ : state)
        for (auto& effect : carriers.effects)
            benchmark::DoNotOptimize(effect->tick(timed_effect::step));
    state.SetItemsProcessed(state.iterations() * int64_t(carriers.effects.size()));
    if (state.thread_index() > 0)
        freeThreadData(); // the benchmark's own worker threads
}
BENCHMARK(BM_TimedEffectSteps)->Threads(1)->Threads(4)->UseRealTime();

void BM_EffectCall(benchmark::State& state, const wchar_t* effectName)
{
    setting();
    initThreadData();
    auto* object = new generic_object(nullptr, nullptr, nullptr, 0);
    object->getOrCreateState(L"Ore").max = 1e30f;
    const effect_data data{findEffectByName(effectName), {1.f}};
    {
        EffectEvent event(object, 0.25f, object);
        for (auto _ : state)
            data.effect->Tick(event, data);
    }
    state.SetItemsProcessed(state.iterations());
    object->kill(true);
}
BENCHMARK_CAPTURE(BM_EffectCall, native, L"NativeGrow");
BENCHMARK_CAPTURE(BM_EffectCall, script, L"ScriptGrow");

} // namespace

BENCHMARK_MAIN();
