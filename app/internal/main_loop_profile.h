// Timing a section of the main loop's profiler for the span of a scope.
#pragma once
#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/profiler.h"

// Does nothing while the profiler does not exist (before start-up, in the tests) or the section is unregistered.
class MainLoopSection {
public:
    explicit MainLoopSection(int sectionId) : section(appState.mainProfiler && sectionId >= 0 ? sectionId : -1)
    {
        if (section >= 0)
            appState.mainProfiler->begin(section);
    }
    ~MainLoopSection()
    {
        if (section >= 0)
            appState.mainProfiler->end(section);
    }
    MainLoopSection(const MainLoopSection&) = delete;
    MainLoopSection& operator=(const MainLoopSection&) = delete;

private:
    int section;
};
