// The makers of the universe's objects: the galaxy, its systems, stars, planets, ships and stations, comets and
// asteroids, each with its mover, name, derived values and graphics.
#pragma once

class generic_object;
class objGalaxy;
class objHabitation;
class objHulled;
class objOddity;
class objStar;
class solarSystem;
class SaveFileReader;
class ModelRef;
struct Hull_Desc;
struct Oddity_Desc;
struct Planet_Desc;
struct Star_Desc;
struct System_Desc;

// The makers run on the thread that builds the map while no other thread runs, and later on the caller's thread
// (a processing thread, the network thread, the main thread) under the lock of the system they make into. Each
// returns the new object without a reference of the caller's: the world's keeps it alive until it is killed.
// While the game runs, a host sends each new object to its peers.

// A new empty galaxy (radius 200000) with its render group; the planet models are looked up and the system-name
// pool refilled. The caller owns its first reference.
objGalaxy* createGalaxy();
// The object tree of a saved game, read by `readTree` after the same preparation; its names stay in use. Throws
// SaveFileError 5 "Object tree malformed" when the root is not a galaxy (the root is killed first); the reader's
// own errors pass through. The caller owns the galaxy's first reference.
using ObjectTreeReader = generic_object* (*)(SaveFileReader& in);
objGalaxy* loadGalaxy(SaveFileReader& in, ObjectTreeReader readTree);
// The planet model of a level of detail, 0 the finest to 3 the coarsest, as the last galaxy looked them up.
const ModelRef* planetLodModel(int level);

// A system of the galaxy at the description's position, with its own name and, when asked, a random star at its
// centre. Null for a null galaxy.
solarSystem* makeSystem(objGalaxy* galaxy, const System_Desc& desc);
// A star in the system; the system grows to hold it. Null for a null system.
objStar* makeStar(solarSystem* system, const Star_Desc& desc);
// An unowned planet in the system, named after the system with the next Roman numeral, of the described or a
// random type, with up to two random conditions. Null for a null system.
objHabitation* makePlanetCore(const Planet_Desc& desc, solarSystem* system);
// A ship of the description's layout and owner in the system or galaxy that encloses `place`; it parks by its role
// and its owner's setting, at the planet or orbit centre of `place` when it can, and the "ship" module's onCreate
// hook hears of it. Null when nothing encloses `place` or the description has no layout.
objHulled* makeShipCore(const Hull_Desc& desc, generic_object* place);
// A comet or an asteroid (by the description's id) in the system. Null for a null system or another id.
objOddity* makeOddity(solarSystem* system, const Oddity_Desc& desc);

// The colour of a black body at `kelvin` (ARGB, alpha 255).
unsigned getBlackBodyColor(float kelvin);

// One more condition for the planet from its type's random, positive or negative list: up to four draws, the
// first the planet does not have yet is added. Nothing for an empty list.
void addRandomCondition(objHabitation& planet);
void addPositiveCondition(objHabitation& planet);
void addNegativeCondition(objHabitation& planet);
