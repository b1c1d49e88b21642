// Docking objects into a carrier's bay and undocking them again.
#pragma once
#include <cstddef>
#include <functional>

class generic_object;
class MoveHandler;

// All of these run under the carrier's system lock.

// Needs bay space of the object's radius squared: fails when the free space is not greater than that (a network
// client always docks: the server decided). The object leaves its parent and hands its mover to the carrier.
bool dockObject(generic_object* carrier, generic_object* object);
// Puts the docked object at `index` back beside the carrier, with its mover, facing a random way.
void undockObjectAt(generic_object* carrier, size_t index);
// The object's index among the docked objects, undocked; the count of docked objects when it is not there.
size_t undockObject(generic_object* carrier, generic_object* object);
// Undocks every docked object, or only those the filter accepts.
void undockAllObjects(generic_object* carrier, const std::function<bool(generic_object*)>& filter = {});
// The mover a docked object left with its carrier, or null.
MoveHandler* getDockedObjectMover(generic_object* carrier, generic_object* object);
