// Per-thread records in thread-local storage.
#include "foundation/thread_data.h"

namespace {
thread_local ThreadData currentThreadData;
}

ThreadData& threadData() { return currentThreadData; }

void initThreadData()
{
    currentThreadData.rawCounterFrequency = 1000000000LL; // steady_clock counts nanoseconds
    currentThreadData.counterFrequency = 1e9;
}

void freeThreadData() {}
