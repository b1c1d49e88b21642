// The in-game controls' service to the application shell.
#pragma once

// Makes the shell's controls service this library's; call before start-up.
void registerControlsWithShell();
