// What a system group concludes from what the viewing empire sees: the empires present and the strongest of them,
// the system's colour, the empire rings under it, its icon and how soon it looks again. Plain computations, no
// scene: the render group applies them.
#pragma once
#include <string>

class empire;
class StatsTable;
class SystemRenderStateAccess;

// The ring slots of a system's render state, kept in descending strength as entries arrive.
void resetEmpireRings(SystemRenderStateAccess& state);
// An empire's strength `value`: it takes its place among the four strongest (after an equal one); a weaker one than
// all four is dropped. The slot takes the empire's colour.
void addEmpireRing(SystemRenderStateAccess& state, const empire* owner, float value);
// Arcs in empire-ID order around the disc, each starting on the next multiple of 5 degrees; scaled to end at 2 pi
// when the last would end beyond.
void layoutEmpireRings(SystemRenderStateAccess& state);

// The walk over a system's statistics table.
struct PresenceAnalysis {
    const empire* strongest = nullptr; // the strongest foreign empire, or null
    float bestScore = 0;               // its score, 0 without one
    float viewerScore = 0;             // the viewer's score (its presence value when no foreign empire is present)
    bool alert = false;                // the viewer and an enemy both present, one of them armed
};
// `rings`: the render state to add ring values to (null: none, for a system not seen or without shaders).
// Entries of invalid empires and those with a presence value below 0.1 are skipped. Allocates nothing. Under the
// system's lock.
PresenceAnalysis analysePresence(StatsTable& table, const empire* viewer, SystemRenderStateAccess* rings);

// The counts a system group remembers and colours by.
struct PresenceCounts {
    unsigned dominantPlanets = 0, dominantShips = 0, totalShips = 0, totalPlanets = 0;
    unsigned ownPlanets = 0, ownShips = 0, unclaimedPlanets = 0;
};

// The system's colour (ARGB): the dominant empire's (null: none), blended toward white by its share of what is
// seen, with an alpha that fades while the camera (`distance` from the system's edge) comes within 2.5 radii. Any
// alpha below 0 (the camera inside) is 0.
unsigned systemColour(const empire* dominant, const PresenceCounts& counts, bool ownedSeen, float distance,
                      float radius);
// The plane's colour: the system colour greyed near the system, full from 6 radii away.
unsigned planeColour(unsigned colour, float distance, float radius);
// Milliseconds until a system at `distance` from the camera is fully updated again (without the jitter).
unsigned throttleDelay(float distance, float falloff);
// The jitter added to each delay: -1, 0 or +1 milliseconds.
int throttleJitter();
// The deep-space wait of the galaxy's group: milliseconds for `count` objects outside the systems.
unsigned deepSpaceDelay(unsigned count);
// The icon material for the dominant empire's hold: "emptyEmpty" to "armySector". Built once.
const std::wstring& iconMaterialName(unsigned dominantPlanets, unsigned totalPlanets, unsigned dominantShips);
