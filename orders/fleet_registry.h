// The fleet-ID map: every fleet of the game by its ID, and the counter new fleets take their IDs from.
#pragma once
#include <functional>

class FleetAI;

// The next ID for a new fleet (interlocked).
int takeNextFleetID();
// Raises the counter past `id` when it is not already beyond it (a loaded fleet).
void raiseNextFleetID(int id);
// Enters the fleet with a reference of the map's when its ID is free; false (nothing changed) when it is taken.
bool registerFleet(FleetAI* fleet);
// Removes the fleet's entry and drops the map's reference; false when the map does not hold this fleet.
bool unregisterFleet(FleetAI* fleet);
// The fleet with that ID with a reference added for the caller, or null.
FleetAI* findFleetByID(int id);
// Each fleet of the map in ID order. The fleets are held while they are visited, outside the map's lock, so a visit
// may look up or change fleets.
void forEachFleet(const std::function<void(FleetAI&)>& visit);
// A game ends: the map lets go of every fleet and the counter starts again at 0.
void clearFleetRegistry();
