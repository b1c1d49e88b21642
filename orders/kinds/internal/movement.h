// How orders move units: approaching an object, coasting to a halt, stopping.
#pragma once
#include <irrlicht/vector3d.h>

class generic_object;
class MobileMover;
class ObjectAI;

// The unit's free-flight mover, or null (docked, orbit-bound or a replica).
MobileMover* mobileMoverOf(const generic_object* unit);
// Whether the unit sits in orbit around `at` with its thrust at most 0.0001 (parked there).
bool parkedAt(const generic_object* unit, const generic_object* at);
// Sets the unit's destination to where it is now.
void stopUnit(generic_object* unit);
// The distance between two objects: in their parent's frame when they share one, else between absolute positions.
float distanceBetween(const generic_object* a, const generic_object* b);
// The target's radius as far as reaching it goes: a system counts as a point.
float reachRadius(const generic_object* target);

// Brings the unit within `range` of the target's surface: far off, the unit flies to it and the result is whether
// it is within `closeRange` already; near, a flying unit coasts to a halt and the result is true.
bool approachObject(generic_object* target, generic_object* unit, float range, float closeRange);
// Brings the unit alongside the object, as docking and yards need it: approachObject with twice the two radii as
// the close range and half that as the range.
bool comeAlongside(generic_object* target, generic_object* unit);
// Lets a moving unit coast to a halt (nothing without a free-flight mover; a mover without thrust stops at once).
void brakeToStop(generic_object* unit);
// The point 80 % of the unit's braking distance ahead: its destination when that lies well inside its system,
// else the unit stops where it is.
void coastToHalt(generic_object* unit, MobileMover& mover);
// Puts a move to a random point on the circle of `circleRadius` around the target (at right angles to the line from
// the unit) at the front of the unit's queue, arriving within `slack`.
void circleTarget(generic_object* unit, ObjectAI& ai, const generic_object* target, float circleRadius, float slack);
// Where a unit goes once its errand on an object in `containerAtIssue` ends: back inside that container when the
// unit has left it for another (not the galaxy), else coasting on for a second.
void leaveErrand(generic_object* unit, const generic_object* containerAtIssue);
