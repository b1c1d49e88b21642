// What the script host's loader asks of the universe: the object hooks of its script modules.
#pragma once

// Installs the universe's side of the loader (the library's registration).
void installUniverseScriptHooks();
