// The performance counter read through steady_clock (CLOCK_MONOTONIC), and the timer built on it.
#include "foundation/timer.h"

#include <chrono>

#include "foundation/thread_data.h"

void storeCounterFrequency()
{
    using Period = std::chrono::steady_clock::period;
    ThreadData& d = threadData();
    d.rawCounterFrequency = Period::den / Period::num;
    d.counterFrequency = double(d.rawCounterFrequency);
}

double counterSeconds()
{
    ThreadData& d = threadData();
    // A thread that never stored its frequency would divide by zero and feed infinities to the profiler.
    if (d.rawCounterFrequency == 0)
        storeCounterFrequency();
    d.counterSample = std::chrono::steady_clock::now().time_since_epoch().count();
    return double(d.counterSample) / d.counterFrequency;
}

void HiresTimer::tick()
{
    const double now = counterSeconds();
    delta = now - last;
    last = now;
}

float HiresTimer::getCurrent() const { return float(counterSeconds()); }

std::unique_ptr<HiresTimer> createHiresTimer()
{
    storeCounterFrequency();
    return std::make_unique<HiresTimer>();
}
