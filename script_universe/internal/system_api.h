// The members of `System` and `Galaxy` and the galaxy's global functions, registered after the types they name.
#pragma once

class UniverseRegistrar;

// Presence tests, tags, the client's render-group readings, the galaxy's systems and the globals (after `Galaxy`).
void registerSystemMembers(const UniverseRegistrar& r);
// "addEffect" and "removeEffect" on the server engine (after `Effect`).
void registerSystemEffects(const UniverseRegistrar& r);
