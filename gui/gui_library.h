// The gui library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the shell's fonts, skin and callbacks, the session's
// callback table and the script host's text measuring. The program's entry calls it once at start-up, in folder order,
// before anything else runs.
void registerGuiLibrary();
