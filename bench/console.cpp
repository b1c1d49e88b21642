// The console's printing throughput: four threads log lines into it while the main thread draws its window on the
// null driver, as loader, worker and network threads do while the console is open.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <thread>
#include <vector>

#include "controls/console.h"
#include "controls/console_window.h"
#include "gui/ttf_font.h"

namespace {

// Measures how fast the console takes log lines while it is being drawn. Each iteration starts
// four printer threads and redraws the GUI on the calling thread until the last has finished, so
// printing and drawing compete throughout. The device, font and console are set up once, outside
// the timed loop.
void consoleLinesFromFourThreads(benchmark::State& state)
{
    using namespace irr;
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    if (gui::IGUIFont* font = createTTFont(gui, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12)) {
        gui->getSkin()->setFont(font);
        // The skin holds its own reference, so the creator's is given up.
        font->drop();
    }
    initConsole();
    createConsoleWindowIn(gui);
    toggleConsole();

    constexpr int linesPerThread = 5000;
    int64_t lines = 0, frames = 0;
    for (auto _ : state) {
        std::atomic<int> running{4};
        std::vector<std::thread> printers;
        for (int t = 0; t < 4; ++t)
            printers.emplace_back([&running, t] {
                for (int i = 0; i < linesPerThread; ++i)
                    consoleLogSink(t % 2 ? "Loaded sound \"sfx/laser_small.wav\" (44100 Hz, 16 bit)\n"
                                         : "Network: peer 3 acknowledged ordered message 1024 on channel 2\n");
                // Comes after a thread's last line, so drawing stops only when all have been
                // handed over.
                running.fetch_sub(1);
            });
        while (running.load() > 0) {
            device->getVideoDriver()->beginScene(true, true, video::SColor(255, 0, 0, 0));
            gui->drawAll();
            device->getVideoDriver()->endScene();
            ++frames;
        }
        for (std::thread& printer : printers)
            printer.join();
        // 4 threads of 5000 lines add 20000 per iteration.
        lines += 4 * linesPerThread;
    }
    // Divided by elapsed wall-clock time, whereas `frames` is a plain total.
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    state.counters["frames"] = double(frames);
    device->drop();
}
BENCHMARK(consoleLinesFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
