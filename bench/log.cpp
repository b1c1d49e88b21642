// One formatted log line through the log lock to the file sink (written and flushed per line).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/log.h"

namespace {

void BM_LogLineToFile(benchmark::State& state)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qv_bench_log_" + std::to_string(::getpid()) + ".txt")).string();
    if (!openLogFile(path.c_str())) {
        state.SkipWithError("cannot open a temporary log file");
        return;
    }
    static const bool sinkAdded = addLogSink(logToFile); // once per process: the sink table has seven slots
    if (!sinkAdded) {
        state.SkipWithError("no free log sink slot");
        return;
    }
    int n = 0;
    for (auto _ : state)
        logPrint("Frame %d: %s took %.3f ms\n", ++n, "Galaxy Update", 1.234);
    closeLogFile();
    std::filesystem::remove(path);
}
BENCHMARK(BM_LogLineToFile)->Name("log line to file sink");

}

BENCHMARK_MAIN();
