// Whether the galaxy is being torn down, as object code asks it; the flag is universeState.galaxyTearingDown.
#pragma once
#include "universe/universe_state.h"

inline bool isGalaxyTearingDown() { return universeState.galaxyTearingDown.load(std::memory_order_acquire); }
