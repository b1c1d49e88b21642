// The planet declarations of the universe interface, by group, and what the host shares with the structure natives.
#pragma once

class UniverseRegistrar;
class objHabitation;
class SubSystemDef;

// `Planet`'s members: ownership, population, orbit and governor, then the two groups below.
void registerPlanetMembers(const UniverseRegistrar& r);
// The planet's conditions and physical type, `PlanetCondition`, `PlanetType` and their global tables.
void registerPlanetConditions(const UniverseRegistrar& r);
// Structures and surface extensions.
void registerPlanetStructures(const UniverseRegistrar& r);
// The members of `PlanetStructureList`.
void registerPlanetStructureListMembers(const UniverseRegistrar& r);

// Queues at most `count` structures of the definition, never more than the planet has free slots for; a planet
// without a valid owner queues none. The caller holds the planet's lock. Returns how many were queued.
unsigned queueStructureBuilds(objHabitation& planet, const SubSystemDef* definition, unsigned count);
