// The galaxy view's display settings that the renderer reads (icon colouring, the system update fall-off, hover).
#pragma once

// Start-up: installs the view in the renderer's link.
void installGalaxyViewSettings();
