// The game session's shared state.
#include "app/session_state.h"

// Gives the session's shared numbers and flags their start values; they are atomic, so threads can
// use them without a data race.
std::atomic<double> gameTime{0.0};
std::atomic<bool> gameStarted{false};
std::atomic<bool> galaxyLive{false};
std::atomic<double> gameSpeedFactor{1.0};
std::atomic<double> pausedSpeedFactor{1.0};
std::atomic<double> realSpeedFactor{-1.0};
std::atomic<bool> debugInfo{false};
