// The construction items that scripts and clients ask an object to queue.
#pragma once

class constructible;
class hull_list;
class SubSystemDef;
class objHabitation;

// Each returns a new item that the caller queues (or deletes), or null when no item can be made: these items come
// with the construction rules, and until those exist nothing is built.
// `count` ships of the design as one item.
constructible* createShipConstructible(hull_list* design, unsigned count);
// One structure of the definition for the planet.
constructible* createStructureConstructible(const SubSystemDef* definition, objHabitation* planet);
// The rebuilding of the planet's structure at that index (null when the index names no structure).
constructible* createRebuildStructureConstructible(objHabitation* planet, unsigned index);
