// Very many names at once: a config.cfg section of N keys read, and the settings table of a save with N entries
// pre-read, as the game does before a load. Both used to insert every name at its sorted place (500,000 keys took
// two minutes); they must stay near linear. The names arrive in descending order, the worst case for insertion.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/save_preread.h"
#include "foundation/config_file.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/thread_data.h"

namespace {

std::string keyName(long i)
{
    char name[32];
    std::snprintf(name, sizeof name, "key%08ld", i);
    return name;
}

void BM_ConfigSectionOfManyKeys(benchmark::State& state)
{
    const long count = long(state.range(0));
    std::string text = "[Big]\n";
    for (long i = count; i-- > 0;)
        text += keyName(i) + " = " + std::to_string(i) + "\n";
    for (auto _ : state) {
        ConfigFile config;
        config.parse(text);
        benchmark::DoNotOptimize(config);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A save of the current format whose game-settings table holds `count` entries and whose constants table is empty.
std::string writeSave(long count)
{
    char folder[] = "/tmp/qv-many-keys-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    const std::string name = std::string(folder) + "/many.qvs";
    SaveFileWriter out(name);
    out.writeDescription(L"Bench", L"now");
    out.write(int32_t(count));
    for (long i = count; i-- > 0;) {
        writeSaveString(std::wstring(L"SETTING_") + std::to_wstring(i), out);
        out.write(float(i));
    }
    writeSectionEnd(out);
    out.write(int32_t(0));
    writeSectionEnd(out);
    if (!out.commit())
        std::abort();
    return name;
}

void BM_SavePreReadOfManyEntries(benchmark::State& state)
{
    static bool threadReady = (initThreadData(), true);
    (void)threadReady;
    const long count = long(state.range(0));
    const std::string path = writeSave(count);
    for (auto _ : state) {
        NamedRegistry<float> settings, constants;
        preReadSaveSettings(path, settings, constants);
        benchmark::DoNotOptimize(settings);
    }
    state.SetItemsProcessed(state.iterations() * count);
    std::remove(path.c_str());
    std::remove(path.substr(0, path.rfind('/')).c_str());
}

} // namespace

BENCHMARK(BM_ConfigSectionOfManyKeys)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePreReadOfManyEntries)->Arg(10000)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
