// The galaxy map's system names: each system's name under its ring, in the colour of the empire that holds its
// planets as the player knows it (nobody's in the neutral colour), drawn over the scene where it fits: never over
// another name, and not for a system the camera is inside or close to, whose planets fill the view.
#pragma once
#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>
#include <irrlicht/vector2d.h>

class empire;

// The colour of a system nobody holds.
constexpr unsigned neutralNameColour = 0xFFB4B4B4u;

// Main thread, after the scene is drawn and while the frame holds the render lock (the groups' map is read). Kept
// buffers: nothing is allocated unless a system appears or is renamed.
void drawSystemNames();
// Forgets the kept names (the session's end).
void clearSystemNames();

// Pure steps, for tests.
// Whether a system of `radius` seen from `distance` is named: from three radii out.
bool systemNameShows(float distance, float radius);
// Where a name of `size` goes: centred under the ring of `ringPixels` drawn about `centre`, 2 pixels below it.
irr::core::recti systemNameBox(irr::core::vector2di centre, int ringPixels, irr::core::dimension2du size);
// The name's colour for the system's holder (null: nobody).
unsigned systemNameColour(const empire* holder);
