// The galaxy view's helper lines and rings: where the sub-selected and the hovered object are heading, their rally
// object, their height over the system's plane, their reach while Alt is held, and the aim of a move-to-point. A
// fixed set of scene nodes made when a session's frame loop begins, placed every drawn frame. Main thread.
#pragma once
#include <irrlicht/vector3d.h>

class graphicsObject;
class generic_object;
namespace irr::scene {
class CBeamNode;
class IBillboardSceneNode;
}

// The nodes, hidden; a second call does nothing. Needs the scene (nothing without one).
void createOverlays();
// Out of the scene; the frame loop's end.
void removeOverlays();

// At most this many selected ships show their move orders (the first in the selection's order).
constexpr unsigned maxOrderLines = 32;

// Once per drawn frame: the destination, rally and height lines of the two objects, and the move order lines of
// the selected ships.
void drawSelectionOverlays();
// Once per drawn frame: a line from each selected own ship with a move order to the order's target (object or
// point), for the first `maxOrderLines` of them.
void drawOrderLines();
// Once per drawn frame: the two range rings while Alt is held.
void updateHoverHighlight();
// While a move-to-point is aimed: the line from `g` (or, with Shift, from the end of its queued path) to the aim,
// and guide lines to the plane when the aim lies off it.
void showMoveTargetLines(graphicsObject* g);
// The aim has ended: the three move-target lines hide.
void hideMoveTargetLines();

void placeDestinationLine(graphicsObject* g, irr::scene::CBeamNode* line);
void placeRallyLine(graphicsObject* g, irr::scene::CBeamNode* line);
// The line from the object to the target of its first move order; hidden when it has none, is not the viewing
// empire's or is within two radii of the target. The caller holds the object's system lock.
void placeOrderLine(graphicsObject* g, irr::scene::CBeamNode* line);
void placeHeightLine(graphicsObject* g, irr::scene::CBeamNode* line);
void placeRangeRing(graphicsObject* g, irr::scene::IBillboardSceneNode* ring);

// Where the object's mover is heading (a target's own destination when it keeps an offset to a moving target), or
// false when it is idle or has no free-flying mover. Follows at most 4 targets, so ships that follow each other
// in a ring end.
bool getMoverDestination(const generic_object* object, irr::core::vector3df& out);
// Width = factor x the distance from the camera to the nearest point of the beam: a constant thickness on screen.
void scaleBeamByDistance(irr::scene::CBeamNode* beam, float factor);

// The nodes, for tests: the eleven in their order (sub-selected destination, hovered destination, sub-selected
// rally, hovered rally, move target, move drop, move plane, sub-selected height, hovered height); null before
// createOverlays.
irr::scene::CBeamNode* overlayBeam(int index);
// The move order lines, for tests: null beyond maxOrderLines or before createOverlays.
irr::scene::CBeamNode* orderLine(unsigned index);
