// What the calling thread has spent waiting for locks (benchmarks and tests read it).
#pragma once
#include <cstdint>

// The calling thread's time in lock waits since it started, in nanoseconds: every wait of a Mutex or RWLock that
// did not get the lock at once (its spin and its sleep). A lock taken at once adds nothing and reads no clock.
std::uint64_t lockWaitNanoseconds();
