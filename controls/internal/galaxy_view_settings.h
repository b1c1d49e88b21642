// The galaxy view's display settings that the renderer reads (icon colouring, the system update fall-off, hover).
#pragma once

// Start-up: installs the view in the renderer's link.
void installGalaxyViewSettings();

// The console's display settings: icons coloured by relation instead of by the owner's colour, and the distance
// scale of the system update throttle. Main thread.
void setColoursByRelation(bool on);
bool coloursByRelation();
void setUpdateFalloff(float distance);
float updateFalloff();
