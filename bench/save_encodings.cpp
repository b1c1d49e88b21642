// Throughput of the save encodings: one million mixed primitives written through a SaveFileWriter and read back
// through a SaveFileReader, as a save of a large game does.
#include <benchmark/benchmark.h>

#include "foundation/common_strings.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/thread_data.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One million primitives at eight kinds per round gives 125,000 rounds. The write loop, the read
// loop and the items-processed counters all depend on these two numbers, so a kind added to or
// dropped from a round must change `kinds` too.
constexpr int primitiveCount = 1000000;
constexpr int kinds = 8; // one of each kind below per round

// Values that vary, so that every branch of the encodings is taken.
struct Inputs {
    std::vector<uint32_t> words;
    std::vector<std::wstring> names{L"Metals", L"Electronics", L"AdvParts", L"Food", L"Guards", L"Fuel", L"Ammo",
                                    L"Terra Nova \u00e9"};
    Inputs() : words(primitiveCount / kinds + 1)
    {
        uint32_t x = 12345;
        for (auto& w : words) {
            x = x * 1664525u + 1013904223u;
            // The low five bits pick the shift: 0 keeps the full 32-bit value, 31 leaves only 0 or
            // 1. The first step gives x = 87628868, whose low bits are 4, so the first word is
            // 5476804.
            w = x >> (x & 31); // small and large values alike
        }
        for (const auto& n : names)
            internCommonString(n);
    }
};

const Inputs& inputs()
{
    // Built on first use rather than at static initialisation, because the constructor interns
    // strings and that needs the thread data main sets up first.
    static const Inputs in;
    return in;
}

std::string benchPath()
{
    // An unset or empty TMPDIR falls back to /tmp, and the process id keeps simultaneous runs
    // apart. The path has no extension; the file removed later is this plus ".qvs".
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-bench-save-" + std::to_string(getpid());
}

// The order and types here are the format: readMixed must take back the same eight values per
// round, then the section end.
void writeMixed(SaveFileWriter& out)
{
    const Inputs& in = inputs();
    for (int i = 0; i < primitiveCount / kinds; ++i) {
        const uint32_t w = in.words[size_t(i)];
        const std::wstring& name = in.names[w % in.names.size()];
        out.write(int32_t(w));
        out.write(float(w) * 0.5f);
        out.write(double(w) * 0.25);
        writeCompactInt(w, out);
        writeSaveByte(uint8_t(w), out);
        writeSaveString(name, out);
        writeFloats4({float(w & 1), 1.5f, 0.f, float(w)}, out);
        writeCommonStringRef(name, out);
    }
    writeSectionEnd(out);
}

uint64_t readMixed(SaveFileReader& in)
{
    uint64_t sum = 0;
    std::wstring text;
    float f[4];
    for (int i = 0; i < primitiveCount / kinds; ++i) {
        uint32_t c;
        // Going through uint32_t stops a negative value from sign-extending: -1 adds 4294967295.
        sum += uint32_t(in.read<int32_t>());
        sum += uint64_t(in.read<float>());
        sum += uint64_t(in.read<double>());
        readCompactInt(c, in);
        sum += c + readSaveByte(in);
        readSaveString(text, in);
        sum += text.size();
        readFloats4({&f[0], &f[1], &f[2], &f[3]}, in);
        sum += uint64_t(f[3]);
        sum += readCommonStringRef(in)->size();
    }
    expectSectionEnd(in, "bench end");
    // The sum depends on what was read, and the caller hands it to DoNotOptimize, so the decoding
    // can't be dropped as unused.
    return sum;
}

uint64_t writeFile(const std::string& path)
{
    SaveFileWriter out(path);
    writeMixed(out);
    out.commit();
    return uint64_t(SaveFileReader(path).size());
}

void BM_WriteMixedPrimitives(benchmark::State& state)
{
    const std::string path = benchPath();
    uint64_t bytes = 0;
    for (auto _ : state) {
        SaveFileWriter out(path);
        writeMixed(out);
        state.PauseTiming(); // the commit's sync measures the disk, not the encodings
        out.commit();
        bytes += SaveFileReader(path).size();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * primitiveCount);
    std::remove((path + ".qvs").c_str());
}

void BM_ReadMixedPrimitives(benchmark::State& state)
{
    const std::string path = benchPath();
    // Writing comes first because it interns the names through inputs(); only then does the
    // listing below include them for the load table that readCommonStringRef uses.
    const uint64_t size = writeFile(path);
    SaveLoadScope load;
    for (const std::wstring* text : listCommonStrings())
        addLoadCommonString(text);
    for (auto _ : state) {
        SaveFileReader in(path);
        benchmark::DoNotOptimize(readMixed(in));
    }
    state.SetBytesProcessed(int64_t(size * state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * primitiveCount);
    std::remove((path + ".qvs").c_str());
}

BENCHMARK(BM_WriteMixedPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixedPrimitives)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    initThreadData(); // the common-string table's lock keeps its holds in the per-thread data
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    freeThreadData();
    return 0;
}
