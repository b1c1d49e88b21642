// The game session's shared state that lower and higher libraries read: the game clock and the session flags.
#pragma once
#include <atomic>

// Seconds of game time. Advanced only by the frame loop (main thread); read by every thread that simulates, so
// it is atomic: a processing thread never sees a torn value.
extern std::atomic<double> gameTime;
inline double currentGameTime() { return gameTime.load(std::memory_order_acquire); }
inline void setGameTime(double seconds) { gameTime.store(seconds, std::memory_order_release); }

// Set on the second drawn frame of a session, cleared when its teardown starts; script hooks that can veto an owner
// change or a destruction run only while it is set.
extern std::atomic<bool> gameStarted;
// Set while the galaxy is simulated (a client: from the start of loading); cleared when the galaxy is destroyed.
// Object code consults it to decide whether statistics and jobs must follow a change.
extern std::atomic<bool> galaxyLive;

// The game speed: 0 is paused; scripts clamp it to 0..10. Written by the main thread, scripts and the network
// receive loop; the frame loop reads it once per pass.
extern std::atomic<double> gameSpeedFactor;
// The speed that pausing saved, restored when the game goes on.
extern std::atomic<double> pausedSpeedFactor;
// A network client's copy of the server's speed; -1 while it is not set.
extern std::atomic<double> realSpeedFactor;

// Deletion tracing ("-debuginfo"): releases and teardowns log what they delete.
extern std::atomic<bool> debugInfo;
