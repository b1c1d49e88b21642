// The controls library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the shell's console, key bindings and galaxy-view
// mouse, and the script host's key functions. The program's entry calls it once at start-up, in folder order, before
// anything else runs.
void registerControlsLibrary();
