// The game clock as every thread reads and sets it; the clock itself is appState.gameTime (app/app_state.h).
#pragma once
#include "app/app_state.h"

inline double currentGameTime() { return appState.gameTime.load(std::memory_order_acquire); }
inline void setGameTime(double seconds) { appState.gameTime.store(seconds, std::memory_order_release); }
