// The galaxy of the running session.
#pragma once

class objGalaxy;

// Null outside a session. Set by the session's galaxy phase on the main thread before any other thread runs, and
// cleared by its teardown after they have stopped; others only read it in between. The session holds one
// reference to it.
extern objGalaxy* currentGalaxy;
