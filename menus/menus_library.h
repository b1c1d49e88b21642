// The menus library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the shell's main menu and quick start. The program's
// entry calls it once at start-up, in folder order, before anything else runs.
void registerMenusLibrary();
