// The load-game driver.
#pragma once
#include <string>

// Rebuilds the game of the save `name` from the user's Saves folder: ".qvs" may be given or not, and a name with
// folders (the menus hand over the full path of a listed save) is reduced to its last component, as savePathFor
// does, so no name reaches a file outside Saves. True when it was loaded. A failure is logged and shown, every per-load list and fix-up is discarded, and false is
// returned: the session then abandons the game. Main thread, in the galaxy phase, before processing starts.
bool loadSavedGame(const std::string& name);
