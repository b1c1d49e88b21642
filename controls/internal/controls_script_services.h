// What the script utility functions ask of the in-game controls.
#pragma once

// Installs the key-binding side of the script utility functions. Part of the library's registration.
void installControlsScriptServices();
