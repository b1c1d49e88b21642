// The homeworlds of a new game's empires.
#pragma once

class generic_object;
class objGalaxy;
class ObjectOwner;

// Every listed empire, in list order, gets a homeworld in a system of the galaxy drawn at random: the one the map
// module's "Planet@ setupHomeworld(System@, Empire@)" returns (which may be none, as for the special empires), or,
// when the map has no such function or it fails, a plain planet of a random type in that system. Returns the
// player empire's homeworld with a reference for the caller, or null. Main thread, before processing starts; a
// galaxy without systems gives no homeworld. Ends with `countStartingPresence`, the new galaxy being complete.
generic_object* setupHomeworlds(objGalaxy& galaxy);

// What the map and the homeworlds placed in the systems and in deep space counts for its owners there, once: the
// galaxy counts only arrivals while it is live, and without this the starting planets and fleets would be absent
// from their own systems (no enemy seen there, so no weapon looks for a target).
void countStartingPresence(objGalaxy& galaxy);

// The owner's planet of the lowest UID (the one it has held longest, its homeworld at the start), or null: what a
// joined player's view starts at, the host having placed the homeworlds. Each system is read under its lock. Main
// thread.
generic_object* firstPlanetOf(objGalaxy& galaxy, const ObjectOwner& owner);
