// What a game session asks of the save-game and load-game drivers.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class ISaveDrivers {
public:
    virtual ~ISaveDrivers() = default;
    // Main thread, during the frame loop: writes the game under `name`, keeping `rotations` older copies.
    // Failures are reported to the player by the driver.
    virtual void writeSaveGame(const std::string& name, int rotations) = 0;
    // Main thread, in the galaxy phase of a session: rebuilds the game of the save `name`. False when it could
    // not (the driver has told the player why); the session then ends.
    virtual bool loadSavedGame(const std::string& name) = 0;
};

// Installed by the app library's registration; its null default saves nothing and loads no save.
extern UpwardLink<ISaveDrivers> saveDrivers;
