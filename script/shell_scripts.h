// The script host's services to the application shell.
#pragma once

// Makes the shell's script service (the script test and the interface documentation) this library's, and fills
// the shell's entries of the script utility services: the game clock, the real time, the game settings, the
// mouse position and the modifier keys. Call before start-up.
void registerScriptsWithShell();
