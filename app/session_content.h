// A session's content between discovery and the galaxy: the script modules and every data file, loaded the same way
// by the program, the benchmarks, the fuzz targets and the tests.
#pragma once
#include <functional>

struct ContentLoading {
    bool threaded = false; // the loader on a thread of its own; else on this thread, before whileLoading
    // This thread while the loader works: the session's graphics resources, which the loader's later phases wait
    // for. Empty: none.
    std::function<void()> whileLoading;
    // This thread, over and over until the loader is done and once after: the session shows the loader's stage
    // texts there. Empty: yields.
    std::function<void()> waitStep;
};

// Main thread, once the data-discovery callbacks are registered and the mod is switched: the loader (the engines,
// the script modules, the rule settings, then the data phases up to the diplomacy), `whileLoading`, the wait, this
// thread's per-thread data anew (its script contexts now come from the new engines), and last the session phase.
void loadSessionContent(const ContentLoading& how);
