// The fallback of a new galaxy's overlap repair: crowds of systems laid out apart in near linear time.
#pragma once
#include <vector>

class solarSystem;

// Moves systems so that no two overlap (their centres end more than the sum of their radii apart). Systems that
// overlap nothing stay where they are; the members of a crowd (systems linked by overlaps) are placed from the
// crowd's centre outwards, each moved only along the line from that centre through it, just past the systems
// already placed that it meets. Only positions change: the caller updates its trees. Loading thread, before the
// galaxy is shared.
void placeCrowdsApart(const std::vector<solarSystem*>& systems);
