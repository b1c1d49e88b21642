// The galaxy view's mouse input. The star map comes with the game session; until then nothing is hovered and
// the mouse is left to the GUI.
#include "controls/galaxy_view_input.h"

bool onGameViewMouseEvent(const irr::SEvent&)
{
    return false;
}

void releaseHoveredObject() { }
