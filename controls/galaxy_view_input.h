// The galaxy view's mouse input: hover, clicks, drags and the wheel on the star map.
#pragma once

namespace irr {
struct SEvent;
}

// The last mouse callback: true when the star map used the event. Main thread.
bool onGameViewMouseEvent(const irr::SEvent& event);
// Drops the view's reference to the object under the cursor, so its hover highlight goes.
void releaseHoveredObject();
