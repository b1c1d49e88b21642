// The load-game driver.
#pragma once
#include <string>

// Rebuilds the game of the save `name` (a name without folder; ".qvs" may be given or not) from the user's Saves
// folder, or from `name` itself when it is a path to an existing save (the menus hand over full paths). True
// when it was loaded. A failure is logged and shown, every per-load list and fix-up is discarded, and false is
// returned: the session then abandons the game. Main thread, in the galaxy phase, before processing starts.
bool loadSavedGame(const std::string& name);
