// A session's content between discovery and the galaxy: the script modules and every data file, loaded the same way
// by the program, the benchmarks, the fuzz targets and the tests.
#pragma once
#include <functional>

struct ContentLoading {
    bool threaded = false; // the loader on a thread of its own; else on this thread, before whileLoading
    // This thread while the loader works, before the graphics phase: the session's own set-up of its graphics (the
    // error resources the descriptor files fall back on). Empty: none.
    std::function<void()> whileLoading;
    // This thread, over and over until the loader is done and once after: the session shows the loader's stage
    // texts there. Empty: yields.
    std::function<void()> waitStep;
};

// Main thread, once the data-discovery callbacks are registered and the mod is switched: the loader (the engines,
// the script phase and the modules, the rule constants and settings, then the data phases up to the diplomacy, the
// technologies waiting for the graphics), `whileLoading`, the graphics phase, the wait, this thread's per-thread
// data anew (its script contexts now come from the new engines), and last the session phase.
void loadSessionContent(const ContentLoading& how);
