// Finding the enemy a unit should fight: the nearest worthwhile object of an empire at war with the unit's owner.
#pragma once
#include "universe/generic_object.h"

class objHulled;

// Offered objects through the unit's neighbour walk; never ends the walk. An object is a candidate when its owner
// is at war with the unit's owner; its rating is the unit's AI rating of it, times the ship's weapon weight for a
// ship, and the best rating per squared distance wins. A unit that cannot move looks only within its reach.
class EnemySearch final : public NeighbourCallback {
public:
    explicit EnemySearch(generic_object& unit);
    bool accept(generic_object* object) override;

    generic_object* best = nullptr;
    double bestScore = 0;

private:
    generic_object& unit;
    objHulled* ship;
    bool canMove;
    float reach;
};

// The longest reach of the weapons of a planet's working structures (0 without any); a ship's is its weapon range.
float greatestArmedReach(const generic_object& unit);
