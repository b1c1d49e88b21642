// What the script host's loader asks of the ship design library: its data files.
#pragma once

// Installs the design library's side of the loader (the library's registration).
void installDesignScriptFiles();
