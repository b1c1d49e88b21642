// The sound device and the Ogg reader on OpenAL Soft's null backend: sounds started and reaped per second from one
// and from four threads, Ogg Vorbis decoding in decoded megabytes per second, and the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/ISoundDevice.h"
#include "audio/sound_decoding.h"
#include "foundation/safe_files.h"

namespace {

// A 16-bit mono wave of one second: long enough that no sound ends by itself between its start and its stop.
std::string clickWave()
{
    std::string samples;
    for (int i = 0; i < 22050; ++i) {
        const auto v = std::int16_t((i % 20 < 10) ? 8000 : -8000);
        samples += char(v & 0xFF);
        samples += char((v >> 8) & 0xFF);
    }
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out += char((v >> (8 * b)) & 0xFF);
    };
    std::string out = "RIFF";
    put32(out, 36 + std::uint32_t(samples.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    out += std::string("\x01\x00\x01\x00", 4);
    put32(out, 22050);
    put32(out, 44100);
    out += std::string("\x02\x00\x10\x00", 4);
    out += "data";
    put32(out, std::uint32_t(samples.size()));
    return out + samples;
}

// One device for the whole run, on the null backend, with sound on.
audio::ISoundDevice& device()
{
    static audio::ISoundDevice* opened = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        audio::ISoundDevice* d = audio::createSoundDevice("");
        d->setVolume(1);
        return d;
    }();
    return *opened;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each iteration starts a sound, stops it (its source goes back to the pool at once) and lets the playing list keep
// it; the reaper drops it within 50 ms. The run waits for the list to empty, so every sound counted was reaped.
void BM_StartAndReap(benchmark::State& state)
{
    // Made once, by whichever thread comes first (a function-local static waits for it).
    static audio::ISoundSource* const source = [] {
        const std::string path = "bench-audio-click.wav";
        writeFileReplacing(path, clickWave());
        return device().loadSound(L"bench-audio-click.wav");
    }();
    if (!source) {
        state.SkipWithError("the click did not load");
        return;
    }
    for (auto _ : state) {
        if (audio::ISound* sound = device().createSound(source, false, false)) {
            sound->grab(); // the reaper may drop the list's reference as soon as the stop makes it finished
            sound->stop();
            sound->drop();
        } else {
            state.SkipWithError("no sound");
        }
    }
    if (state.thread_index() == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (device().playingCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["peak_MB"] = double(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_StartAndReap)->Name("sounds started and reaped")->Threads(1)->Threads(4)->UseRealTime();

// The committed music track, decoded whole; bytes per second count the decoded PCM.
void BM_OggDecode(benchmark::State& state)
{
    std::string bytes;
    if (readRegularFile("Sounds/Music/slow_drift.ogg", 1 << 24, bytes) != FileProblem::none) {
        state.SkipWithError("run from the build folder: Sounds/Music/slow_drift.ogg is missing");
        return;
    }
    std::size_t decoded = 0;
    for (auto _ : state) {
        const audio::OggData ogg = audio::decodeOgg(bytes, [](int) { return 1; });
        decoded += ogg.size;
        benchmark::DoNotOptimize(ogg.samples.get());
    }
    state.SetBytesProcessed(std::int64_t(decoded));
    state.counters["peak_MB"] = double(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_OggDecode)->Name("ogg decode")->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
