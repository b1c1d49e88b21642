// The universe's session state in one record: the running galaxy, its teardown flag, the lock of object names and
// the map script's environment hook.
#pragma once
#include <atomic>

#include <irrlicht/vector3d.h>

#include "foundation/rwlock.h"

class objGalaxy;

// Called when a galaxy has finished its set-up: the map script's "createEnvironment" with the corners of the box
// around all systems. Installed by the script side; null (no map module) does nothing.
using GalaxyEnvironmentHook = void (*)(const irr::core::vector3df& minCorner, const irr::core::vector3df& maxCorner);

struct UniverseState {
    // The galaxy of the running session; null outside a session. Set by the session's galaxy phase on the main
    // thread before any other thread runs, and cleared by its teardown after they have stopped; others only read
    // it in between. The session holds one reference to it.
    objGalaxy* currentGalaxy = nullptr;
    // Set by the galaxy's destruction, cleared when a session starts. While it is set, dying objects skip
    // statistics, network messages, fleet handling and the end actions of their timed effects. Read through
    // isGalaxyTearingDown (universe/galaxy_teardown.h).
    std::atomic<bool> galaxyTearingDown{false};
    // Guards the `name` of every universe object. Readers take it for reading without the object's lock; a rename
    // takes the object's lock first, then this one for writing. Makers that name an object before any other thread
    // can see it need neither. Lives for the whole process.
    RWLock objectNamesLock;
    // The map script runner's, installed by the universe's registration at start-up (main thread) before any
    // galaxy is set up; never reset.
    GalaxyEnvironmentHook galaxyEnvironmentHook = nullptr;
};
extern UniverseState universeState;
