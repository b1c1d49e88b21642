// What a game session asks of the empires: their data files, the empires of a new game, their frame step and
// their end.
#pragma once

#include "foundation/upward_link.h"

class ISessionEmpires {
public:
    virtual ~ISessionEmpires() = default;
    // Main thread, once the loader has finished: the resource descriptors, and the game settings that empires
    // and systems read for the whole session (blockades).
    virtual void loadData() = 0;
    // Main thread, a new game before its map script: the last game's empires go, the special empires come.
    virtual void createEmpires() = 0;
    // Main thread, a drawn frame whose game step is above 0: every empire's update with that step, then the
    // galaxy-wide research figures.
    virtual void tickEmpires(float frameGameTime) = 0;
    // Main thread, every drawn frame: the player's empire becomes the one scripts act for.
    virtual void activatePlayerEmpire() = 0;
    // Main thread, after the galaxy is gone: the empires and the data loadData read.
    virtual void clearData() = 0;
};

// Installed by the empire library's registration; until then the null default (a session without empires).
extern UpwardLink<ISessionEmpires> sessionEmpires;
