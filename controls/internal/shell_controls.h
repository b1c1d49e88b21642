// The in-game controls' service to the application shell.
#pragma once

// Makes the shell's controls service this library's (the library's registration).
void registerControlsWithShell();
