// The shell's entries of the script utility services.
#pragma once

// Game clock, real time, game settings, mouse position and modifier keys. Before start-up: the mouse position
// is followed from the event handler's mouse events.
void installShellUtilityServices();
