// The session's spectator empire, kept beside the empire list: found by its ID, never walked, freed with the list.
#pragma once
#include <memory>

class empire;

// The spectator empire made this session, or null.
empire* heldSpectatorEmpire();
// Keeps the empire until clearEmpires and returns it. A second one replaces nothing: it is freed at once and the
// held one is returned. Main thread.
empire* holdSpectatorEmpire(std::unique_ptr<empire> spectator);
