// The process-wide flag of a galaxy that is being torn down.
#pragma once
#include <atomic>

// Set by the galaxy's destruction, cleared when a session starts. While it is set, dying objects skip statistics,
// network messages, fleet handling and the end actions of their timed effects.
extern std::atomic<bool> galaxyTearingDown;
inline bool isGalaxyTearingDown() { return galaxyTearingDown.load(std::memory_order_acquire); }
